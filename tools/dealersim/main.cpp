// dealersim: a practice dealer on loopback for the trading client, the demo and the tests.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Public/DebugLog.h"
#include "Public/ToolsUtils.h"
#include "tools/dealersim/AdminClient.h"
#include "tools/dealersim/DealerLog.h"
#include "tools/dealersim/DealerServer.h"

namespace {

// The start-up banner's accounts: the seed's accounts in force that still have their seed
// password, and on the console as in the log, any account whose balance does not add up.
void PrintAccounts(const dealersim::TDealerBook& Book, const std::string& SeedPath) {
  // Checked first and written to stderr, while the accounts below go to stdout.
  for (const std::string& custId : Book.UnbalancedAccounts())
    std::fprintf(stderr, "dealersim: account %s: balance is not the sum of its fund movements\n", custId.c_str());
  // The seed is read whole, in binary, and handed over as text; a file that cannot be opened gives
  // no text.
  std::ifstream in(SeedPath, std::ios::binary);
  std::ostringstream seed;
  seed << in.rdbuf();
  try {
    for (const dealersim::TSeedAccount& account : Book.SeedAccountsInForce(seed.str()))
      std::printf("dealersim: %s account %s password %s\n", account.Live ? "live" : "practice",
                  account.CustId.c_str(), account.Password.c_str());
  } catch (const std::exception& e) {
    // A database that holds accounts never read the seed at start: its faults show here first.
    std::fprintf(stderr, "dealersim: %s: %s\n", SeedPath.c_str(), e.what());
  }
}

// A port option is 0 to 65535: anything else is refused, not wrapped or read as "any port".
bool PortOption(const QCommandLineParser& Parser, const QCommandLineOption& Option, uint16_t& Port) {
  // toUInt fails on empty text, a sign or letters, so "-1" and "abc" are refused. "65536" parses
  // but fails the range check, and 0 passes.
  bool ok = false;
  const uint value = Parser.value(Option).toUInt(&ok);
  if (!ok || value > 65535) {
    std::fprintf(stderr, "dealersim: --%s %s is not a port\n", qPrintable(Option.names().constFirst()),
                 qPrintable(Parser.value(Option)));
    return false;
  }
  Port = uint16_t(value);
  return true;
}

// Least is 1 for the connection limits and 0 for the idle timeout, where 0 means never. "0" given
// for --max-connections is refused with a message naming 1.
bool CountOption(const QCommandLineParser& Parser, const QCommandLineOption& Option, int Least, int& Value) {
  bool ok = false;
  const int value = Parser.value(Option).toInt(&ok);
  if (!ok || value < Least) {
    std::fprintf(stderr, "dealersim: --%s %s is not a number of at least %d\n", qPrintable(Option.names().constFirst()),
                 qPrintable(Parser.value(Option)), Least);
    return false;
  }
  Value = value;
  return true;
}

// Every connection holds a descriptor: take all the system allows.
void RaiseFileLimit() {
  // Only the soft limit moves, up to the hard one. Nothing happens when the query fails or the two
  // are already equal, and a refused setrlimit leaves the old limit.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("dealersim");
  // The admin subcommand is dispatched before the parser exists, so the server's options never see
  // its arguments. It gets everything after "admin", and its result is the exit code.
  if (argc > 1 && std::strcmp(argv[1], "admin") == 0) return dealersim::RunAdminClient(app.arguments().mid(2));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Practice dealer: trading, quote and chart-data servers on loopback.\n"
      "\"dealersim admin [--host ADDR] [--secret FILE] PORT COMMAND...\" sends one command to a running "
      "simulator's admin port and prints the answer (exit code 0 for \"ok\", 1 for \"error\", 2 when nothing "
      "answers).");
  parser.addHelpOption();
  const QCommandLineOption data("data", "Folder of the database and the news feeds.", "dir", "dealersim-data");
  const QCommandLineOption db("db", "Database file, or :memory: (default: DIR/dealersim.db).", "file");
  const QCommandLineOption seed("seed", "Seed file for a new database.", "file",
                                QString::fromStdString(AppDir() + "/dealersim.seed"));
  const QCommandLineOption host("host", "Address to listen on.", "address", "127.0.0.1");
  const QCommandLineOption trade("trade-port", "Trading port (0: any free port).", "port", "9100");
  const QCommandLineOption quote("quote-port", "Quote port.", "port", "9101");
  const QCommandLineOption chart("chart-port", "Chart-data port.", "port", "9102");
  const QCommandLineOption admin("admin-port", "Admin control port.", "port", "9103");
  const QCommandLineOption adminHost("admin-host", "Address of the admin control (default: loopback only).",
                                     "address", "127.0.0.1");
  const QCommandLineOption adminSecret("admin-secret",
                                       "File whose first line every admin connection must send first "
                                       "(needed off loopback).",
                                       "file");
  const QCommandLineOption tick("tick-ms", "Milliseconds between quote steps (0: only on \"step\").", "ms", "500");
  const QCommandLineOption random("random-seed", "Seed of the price walks.", "n", "20120304");
  const QCommandLineOption maxConnections("max-connections", "Connections over the trading, quote and chart ports.",
                                          "n", "1000");
  const QCommandLineOption maxPerAddress("max-per-address", "Connections from one address.", "n", "200");
  const QCommandLineOption maxAnonymous("max-anonymous",
                                        "Connections without a logged-in account (default: half of --max-connections).",
                                        "n");
  const QCommandLineOption idle("idle-timeout-ms",
                                "Closes a connection without a logged-in account this long after it came (0: never).",
                                "ms", "60000");
  parser.addOptions({data, db, seed, host, trade, quote, chart, admin, adminHost, adminSecret, tick, random,
                     maxConnections, maxPerAddress, maxAnonymous, idle});
  // Qt's process prints help and exits for --help, and prints an error and exits for an unknown
  // option, before anything below runs.
  parser.process(app);

  const QString dataDir = parser.value(data);
  // mkpath also succeeds when the folder already exists; the default database and the news folder
  // both sit under it.
  if (!QDir().mkpath(dataDir)) {
    std::fprintf(stderr, "dealersim: cannot create %s\n", qPrintable(dataDir));
    return 1;
  }
  dealersim::TDealerOptions options;
  options.Host = parser.value(host).toStdString();
  options.AdminHost = parser.value(adminHost).toStdString();
  // The secret file is read only when named. The banner below mentions a secret only when
  // AdminSecret is not empty.
  if (parser.isSet(adminSecret)) {
    QString error;
    if (!dealersim::ReadAdminSecret(parser.value(adminSecret), options.AdminSecret, error)) {
      std::fprintf(stderr, "dealersim: --admin-secret %s %s\n", qPrintable(parser.value(adminSecret)), qPrintable(error));
      return 1;
    }
  }
  // The checks stop at the first bad port, after its message, with exit code 1.
  if (!PortOption(parser, trade, options.TradePort) || !PortOption(parser, quote, options.QuotePort) ||
      !PortOption(parser, chart, options.ChartPort) || !PortOption(parser, admin, options.AdminPort))
    return 1;
  // --db wins; without it the database is dealersim.db in the data folder, so --data alone moves
  // both the database and the news.
  options.DbPath = parser.isSet(db) ? parser.value(db).toStdString() : QDir(dataDir).filePath("dealersim.db").toStdString();
  options.SeedPath = parser.value(seed).toStdString();
  options.NewsDir = QDir(dataDir).filePath("news").toStdString();
  options.TickMs = parser.value(tick).toInt();
  options.RandomSeed = parser.value(random).toUInt();
  // --max-anonymous is checked only when given; otherwise the options keep their own value for it.
  // Only the idle timeout accepts 0.
  if (!CountOption(parser, maxConnections, 1, options.MaxConnections) ||
      !CountOption(parser, maxPerAddress, 1, options.MaxConnectionsPerAddress) ||
      (parser.isSet(maxAnonymous) && !CountOption(parser, maxAnonymous, 1, options.MaxAnonymousConnections)) ||
      !CountOption(parser, idle, 0, options.IdleTimeoutMs))
    return 1;
  // Raised before the server opens any port, so the larger limit holds for every connection.
  RaiseFileLimit();

  // Refused frames and connections come as fast as a peer sends them; so may the log's lines.
  dealersim::TDealerLog log(DebugLogFileName());
  // While toLog lives, DebugLog text goes to log.Write. Declared after log, it is destroyed before
  // log; declared before the server, it outlives it, so the server's messages during shutdown
  // still reach the log.
  const TDebugLogRedirect toLog([&log](const std::string& Msg) { log.Write(Msg); });
  QTimer countLeftOut;
  // The log is flushed every 1000 ms from the event loop, which only runs once app.exec below is
  // reached.
  QObject::connect(&countLeftOut, &QTimer::timeout, [&log] { log.Flush(); });
  countLeftOut.start(1000);

  dealersim::TDealerServer server(options);
  std::string error;
  // Start fills error when it fails; the message goes to stderr and the exit code is 1.
  if (!server.Start(error)) {
    std::fprintf(stderr, "dealersim: %s\n", error.c_str());
    return 1;
  }
  // Ports are read from the server, not from the options, so a port given as 0 prints the port
  // actually bound.
  std::printf("dealersim: trading %s:%u quote %u chart %u admin %u\n", options.Host.c_str(), server.TradePort(),
              server.QuotePort(), server.ChartPort(), server.AdminPort());
  std::printf("dealersim: admin control on %s:%u%s\n", options.AdminHost.c_str(), server.AdminPort(),
              options.AdminSecret.empty() ? "" : ", secret required");
  std::printf("dealersim: database %s, news under %s\n", options.DbPath.c_str(), options.NewsDir.c_str());
  // The ports lead, before any warning that goes to the unbuffered stderr.
  std::fflush(stdout);
  PrintAccounts(server.Book(), options.SeedPath);
  // Flushed again so the account lines are out before the event loop takes over, however stdout is
  // buffered.
  std::fflush(stdout);
  // Runs the event loop, where the flush timer fires, until the application quits; its return
  // value becomes the exit code.
  return app.exec();
}
