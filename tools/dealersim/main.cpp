// dealersim: a practice dealer on loopback for the trading client, the demo and the tests.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <fstream>
#include <map>

#include "Public/ToolsUtils.h"
#include "tools/dealersim/DealerServer.h"

namespace {

// The seed's accounts in force with their readable passwords, for the start-up banner.
void PrintSeedAccounts(const std::string& SeedPath) {
  std::ifstream in(SeedPath);
  std::map<std::string, std::string> fields;
  const auto print = [&fields] {
    if (fields.count("CustId") && fields["State"] == "1")
      std::printf("dealersim: %s account %s password %s\n", fields["itype"] == "1" ? "live" : "practice",
                  fields["CustId"].c_str(), fields["password"].c_str());
    fields.clear();
  };
  bool customer = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      if (customer) print();
      customer = line == "[Customer]";
    } else if (customer && line.find('=') != std::string::npos) {
      fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    }
  }
  if (customer) print();
}

// A port option is 0 to 65535: anything else is refused, not wrapped or read as "any port".
bool PortOption(const QCommandLineParser& Parser, const QCommandLineOption& Option, uint16_t& Port) {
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

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("dealersim");
  QCommandLineParser parser;
  parser.setApplicationDescription("Practice dealer: trading, quote and chart-data servers on loopback.");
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
  const QCommandLineOption tick("tick-ms", "Milliseconds between quote steps (0: only on \"step\").", "ms", "500");
  const QCommandLineOption random("random-seed", "Seed of the price walks.", "n", "20120304");
  parser.addOptions({data, db, seed, host, trade, quote, chart, admin, tick, random});
  parser.process(app);

  const QString dataDir = parser.value(data);
  if (!QDir().mkpath(dataDir)) {
    std::fprintf(stderr, "dealersim: cannot create %s\n", qPrintable(dataDir));
    return 1;
  }
  dealersim::TDealerOptions options;
  options.Host = parser.value(host).toStdString();
  if (!PortOption(parser, trade, options.TradePort) || !PortOption(parser, quote, options.QuotePort) ||
      !PortOption(parser, chart, options.ChartPort) || !PortOption(parser, admin, options.AdminPort))
    return 1;
  options.DbPath = parser.isSet(db) ? parser.value(db).toStdString() : QDir(dataDir).filePath("dealersim.db").toStdString();
  options.SeedPath = parser.value(seed).toStdString();
  options.NewsDir = QDir(dataDir).filePath("news").toStdString();
  options.TickMs = parser.value(tick).toInt();
  options.RandomSeed = parser.value(random).toUInt();

  dealersim::TDealerServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "dealersim: %s\n", error.c_str());
    return 1;
  }
  std::printf("dealersim: trading %s:%u quote %u chart %u admin %u\n", options.Host.c_str(), server.TradePort(),
              server.QuotePort(), server.ChartPort(), server.AdminPort());
  std::printf("dealersim: database %s, news under %s\n", options.DbPath.c_str(), options.NewsDir.c_str());
  PrintSeedAccounts(options.SeedPath);
  std::fflush(stdout);
  return app.exec();
}
