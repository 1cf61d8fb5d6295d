// qmxcli: a console client on the trading terminal's controller, for scripting, diagnostics
// and practice. The password comes from an environment variable or a prompt, never from argv.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

#include "tools/qmxcli/CliSession.h"

namespace {

// Writes the prompt to stderr so that stdout carries only the command's output. Echo is turned off
// only when stdin is a terminal whose settings could be read, so piped input is read as is, and
// the saved settings are put back once the one line has been read.
std::string PromptSecret(const char* Prompt) {
  std::fprintf(stderr, "%s", Prompt);
  termios Saved{};
  const bool Tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &Saved) == 0;
  if (Tty) {
    termios Quiet = Saved;
    Quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &Quiet);
  }
  std::string Line;
  std::getline(std::cin, Line);
  if (Tty) tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
  // Ends the prompt line, since the typed Enter was not echoed.
  std::fprintf(stderr, "\n");
  return Line;
}

// The environment variable wins whenever it exists; only an unset variable (a null value) leads to
// the prompt, so a variable set to an empty string gives an empty password.
std::string Secret(const QString& EnvName, const char* Prompt) {
  const QByteArray Value = qgetenv(EnvName.toLocal8Bit().constData());
  return Value.isNull() ? PromptSecret(Prompt) : Value.toStdString();
}

// Numbers on the command line are refused when they do not read: a mistyped stop must not
// quietly become "no stop", nor a mistyped port another port.
bool NumberOption(const QCommandLineParser& Parser, const QCommandLineOption& Option, double& Value) {
  bool Ok = false;
  Value = Parser.value(Option).toDouble(&Ok);
  Ok = Ok && std::isfinite(Value);
  if (!Ok) std::fprintf(stderr, "--%s: %s is not a number\n", qPrintable(Option.names().constFirst()),
                        qPrintable(Parser.value(Option)));
  return Ok;
}

// Because both port options have defaults, both are always parsed; a value that is not an integer
// or lies outside 1 to 65535 is refused with a message naming the option.
bool PortOption(const QCommandLineParser& Parser, const QCommandLineOption& Option, int& Port) {
  bool Ok = false;
  Port = Parser.value(Option).toInt(&Ok);
  Ok = Ok && Port > 0 && Port <= 65535;
  if (!Ok) std::fprintf(stderr, "--%s: %s is not a port\n", qPrintable(Option.names().constFirst()),
                        qPrintable(Parser.value(Option)));
  return Ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication App(argc, argv);
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Console client of the trading terminal.\n"
      "Commands: account | products | quotes SECONDS | positions | orders |\n"
      "  history --from D --to D | funds --from D --to D |\n"
      "  buy|sell SYMBOL LOTS [--stop P] [--limit P] |\n"
      "  pending buy|sell el|es SYMBOL LOTS PRICE [--stop P] [--limit P] |\n"
      "  close TICKET [LOTS] | modify TICKET [--stop P] [--limit P] | cancel TICKET |\n"
      "  closeall | register --name N | passwd\n"
      "A registered practice account's first password is its number.");
  Parser.addHelpOption();
  const QCommandLineOption Host("host", "Trading server host (skips the manifest's servers).", "host");
  const QCommandLineOption Port("port", "Trading server port.", "port", "4791");
  const QCommandLineOption TickPort("tick-port", "Quote server port.", "port", "4792");
  const QCommandLineOption Manifest("manifest", "Distribution manifest to take the servers from.", "file");
  const QCommandLineOption Account("account", "Account number.", "id");
  const QCommandLineOption PasswordEnv("password-env", "Variable holding the password.", "name", "QMX_PASSWORD");
  const QCommandLineOption NewPasswordEnv("new-password-env", "Variable holding the new password.", "name", "QMX_NEW_PASSWORD");
  const QCommandLineOption Live("live", "Log in to a live account (default: practice).");
  const QCommandLineOption Json("json", "Print JSON instead of aligned text.");
  const QCommandLineOption From("from", "Start date, yyyy-mm-dd.", "date");
  const QCommandLineOption To("to", "End date, yyyy-mm-dd.", "date");
  const QCommandLineOption Stop("stop", "Stop-loss price.", "price");
  const QCommandLineOption Limit("limit", "Take-profit price.", "price");
  const QCommandLineOption Name("name", "Name of a new account.", "name");
  Parser.addOptions({Host, Port, TickPort, Manifest, Account, PasswordEnv, NewPasswordEnv, Live,
                     Json, From, To, Stop, Limit, Name});
  Parser.addPositionalArgument("command", "The command and its arguments.");
  Parser.process(App);

  TCliOptions Options;
  Options.Command = Parser.positionalArguments();
  // showHelp prints the help and ends the process with code 2, so Command.first() below always has
  // a word to read.
  if (Options.Command.isEmpty()) Parser.showHelp(2);
  // Only register may leave out --account, and no login password is asked for it further down.
  const bool Registering = Options.Command.first() == "register";
  if (!Registering && !Parser.isSet(Account)) {
    std::fprintf(stderr, "--account is required\n");
    return 2;
  }
  Options.Host = Parser.value(Host).toStdString();
  Options.HasStop = Parser.isSet(Stop);
  Options.HasLimit = Parser.isSet(Limit);
  // Ports are checked before prices, and a price is parsed only when its option was given, so an
  // unset --stop leaves Stop at 0 with HasStop false; each failing check has already printed its
  // message before the exit with 2.
  if (!PortOption(Parser, Port, Options.Port) || !PortOption(Parser, TickPort, Options.TickPort) ||
      (Options.HasStop && !NumberOption(Parser, Stop, Options.Stop)) ||
      (Options.HasLimit && !NumberOption(Parser, Limit, Options.Limit)))
    return 2;
  Options.Manifest = Parser.value(Manifest).toStdString();
  Options.Account = Parser.value(Account).toStdString();
  // --live gives account type 1; without it the type is 0, the practice account of the option's
  // help.
  Options.AccountType = Parser.isSet(Live) ? 1 : 0;
  Options.Json = Parser.isSet(Json);
  Options.From = Parser.value(From);
  Options.To = Parser.value(To);
  Options.Name = Parser.value(Name).toStdString();
  // Secrets are read only after every option check has passed, so a usage error never prompts;
  // passwd alone also asks for the new password.
  if (!Registering) Options.Password = Secret(Parser.value(PasswordEnv), "Password: ");
  if (Options.Command.first() == "passwd")
    Options.NewPassword = Secret(Parser.value(NewPasswordEnv), "New password: ");

  // The session runs the one command, and its return value becomes the process exit code.
  TCliSession Session(Options);
  return Session.Run();
}
