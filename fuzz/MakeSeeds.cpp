// Writes the small seed corpus of each fuzz target: well-formed inputs made with the
// system's own encoders, so that the fuzzers start from the shapes the decoders expect.
// Usage: fuzz_make_seeds <corpus folder>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "Public/SoftDistribution.h"
#include "Public/ToolsUtils.h"
#include "client/chart/UChartBars.h"
#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UCustomer.h"
#include "client/model/UMails.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"
#include "client/model/USYSResources.h"
#include "client/model/UTick.h"
#include "updater/UUpdateItem.h"

namespace {

std::filesystem::path Root;

void Seed(const std::string& Target, const std::string& Name, const std::string& Bytes) {
  const std::filesystem::path Dir = Root / Target;
  std::filesystem::create_directories(Dir);
  std::ofstream(Dir / Name, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

// The fuzzers cut strings out of their input the way FuzzedDataProvider's
// ConsumeRandomLengthString does: a backslash is doubled, and "\ " ends a string.
std::string Escaped(const std::string& S) {
  std::string Out;
  for (char C : S) Out += C == '\\' ? std::string("\\\\") : std::string(1, C);
  return Out;
}

std::string Block(const TCollectionEx& List) {
  std::string Bytes;
  for (int i = 0; i < List.Count(); ++i) List.Item(i)->WriteToStream(Bytes);
  return Bytes;
}

// The record fuzzer takes its list (index) and decoding path from the input's last bytes.
template <class TList>
void ListSeed(const std::string& Name, char Index) {
  TList List;
  List.AddItem();
  List.AddItem();
  Seed("fuzz_record_lists", Name, Block(List) + std::string{'\0', Index});
  Seed("fuzz_record_lists", Name + "_stream", Block(List) + std::string{'\2', Index});
}

std::string Ticks() {
  std::string Bytes;
  for (const char* Symbol : {"EURUSD", "USDJPY", "XAUUSD"}) {
    TTick Tick{};
    SetTickSymbol(Tick, Symbol);
    Tick.Bid = 1.0842;
    Tick.Ask = 1.0845;
    Tick.High = 1.09;
    Tick.Low = 1.08;
    Tick.Direction = 1;
    Bytes.append(reinterpret_cast<const char*>(&Tick), sizeof Tick);
  }
  return Bytes;
}

// The order result fuzzer cuts its steps with FuzzedDataProvider: the kind of each step and its
// numbers come from the input's end, read backwards, and a result's bytes from its front.
std::string OrderSteps() {
  std::string Result(24, '\0');
  std::memcpy(Result.data(), "B0001234", 8);
  const double Price = 1.0842;
  const int16_t Code = 5001;
  std::memcpy(Result.data() + 12, &Price, 8);
  std::memcpy(Result.data() + 20, &Code, 2);
  enum { Send, Close, Lose, Push };
  std::string Front, Back;  // Back in the order it is read
  for (char Dialog : {0, 1, 4}) Back += {Send, Dialog};  // 4: an order nobody waits for
  Back += {Close, 1};
  for (char PushCode = 0; PushCode < 4; ++PushCode) {  // 5302, 5303, 5305, 5306
    Back += {Push, PushCode, 24};
    Front += Result;
  }
  Back += {Push, 0, 23};  // cut short
  Front += Result.substr(0, 23);
  Back += {Send, 2, Lose};
  return Front + std::string(Back.rbegin(), Back.rend());
}

void TransportSeeds() {
  Seed("fuzz_frame_splitter", "frames", "quoteSendOK\rSendOKsecond frameSendO");
  std::string Packed = "bodies of a frame, bodies of a frame, bodies of a frame";
  CompressStream(Packed);
  std::string Ticked = Ticks();
  CompressStream(Ticked);
  Seed("fuzz_frame_inflater", "two_frames", Escaped(Packed) + "\\ " + Escaped(Ticked));

  // The firewall fuzzer takes its settings from the input's last bytes: type, host, user.
  Seed("fuzz_firewall_handshake", "tunnel",
       std::string("HTTP/1.0 200 Connection established\r\n\r\nserver bytes") + std::string("\x00\x00\x00", 3));
  Seed("fuzz_firewall_handshake", "socks4", std::string("\x00\x5a\x00\x00\x00\x00\x00\x00rest", 12) + "\x00\x01\x01");
  Seed("fuzz_firewall_handshake", "socks5_password",
       std::string("\x05\x02\x01\x00\x05\x00\x00\x03\x05hosts\x22\x61rest", 20) + "\x01\x00\x02");

  Seed("fuzz_order_result", "orders", OrderSteps());
}

void RecordSeeds() {
  // The record fuzzer takes its list (index) and decoding path from the input's last bytes.
  TProducts Products;
  for (const char* Symbol : {"EURUSD", "USDJPY"}) {
    TProductItem& P = *Products.AddItem();
    P.Symbol = Symbol;
    P.Bid = 1.08;
    P.Ask = 1.09;
    P.Digit = 4;
  }
  Seed("fuzz_record_lists", "products", Block(Products) + std::string("\x00\x00", 2));
  TCustBills Bills;
  TCustBillItem& B = *Bills.AddItem();
  B.BillId = "B0001234";
  B.Symbol = "EURUSD";
  B.Amount = 100000;
  Seed("fuzz_record_lists", "bills", Block(Bills) + std::string("\x02\x01", 2));
  TMails Mails;
  Mails.AddItem();
  Seed("fuzz_record_lists", "mails", Block(Mails) + std::string("\x00\x06", 2));
  ListSeed<TCustomers>("customers", 2);
  ListSeed<TCustFunds>("funds", 3);
  ListSeed<TCustFundSumms>("fund_sums", 4);
  ListSeed<TCustHistorys>("historys", 5);
  ListSeed<TSYSParams>("sys_params", 7);
  ListSeed<TSYSResources>("resources", 8);
  ListSeed<TCompanys>("companys", 9);
  ListSeed<TCompParams>("comp_params", 10);

  Seed("fuzz_tick_container", "ticks", Ticks());
  TTick Wild{};
  SetTickSymbol(Wild, "XAUUSD");
  Wild.Bid = 1e300;
  Wild.Ask = std::nan("");
  Wild.High = -1;
  Seed("fuzz_tick_container", "wild", Ticks() + std::string(reinterpret_cast<const char*>(&Wild), sizeof Wild));

  TUpdateItems Items;
  TUpdateItem& U = *Items.AddItem();
  U.FileName = "qmxpro";
  U.DesPath = "bin";
  U.SourcePath = "/update";
  U.CheckSum = "0123456789abcdef0123456789abcdef";
  U.FileSize = 1024;
  Seed("fuzz_update_items", "one_item", Block(Items));
  TUpdateItem& Outside = *Items.AddItem();
  Outside.FileName = "../../etc/profile";
  Outside.DesPath = "bin/..";
  TUpdateItem& Absolute = *Items.AddItem();
  Absolute.FileName = "qmxtum";
  Absolute.DesPath = "/usr/bin";
  Seed("fuzz_update_items", "three_items", Block(Items));

  TSoftDistribution Manifest;
  Manifest.SoftName = "Terminal";
  Manifest.TradeHost = "192.0.2.7";
  Manifest.TradePort = 8801;
  Manifest.ImgSoftTitleClassName = "TGIFImage";
  Manifest.ImgCompTitleClassName = "TBitmap";
  std::string File;
  Manifest.WriteToStream(File);
  for (const std::string Picture : {"GIF89a....", "BM...."}) {
    const int32_t Len = int32_t(Picture.size());
    File.append(reinterpret_cast<const char*>(&Len), sizeof Len);
    File += Picture;
  }
  Seed("fuzz_soft_distribution", "two_pictures", File);
}

// The formula fuzzer takes its bars from the input's last bytes, read backwards: the bar
// count, then for each of its eight series and each bar a flag (0: a small whole number)
// and the number.
std::string FormulaBars() {
  const int Count = 8;
  std::string Read{char(Count - 1)};
  for (int Series = 0; Series < 8; ++Series) {
    for (int Bar = 0; Bar < Count; ++Bar) {
      Read += '\0';
      Read += char(5 + (Series + Bar) % 6);
    }
  }
  return std::string(Read.rbegin(), Read.rend());
}

template <class T>
void Append(std::string& Bytes, T Value) {
  Bytes.append(reinterpret_cast<const char*>(&Value), sizeof Value);
}

// A history reply: the request record, then 44-byte records of time and five prices.
std::string HistoryReply(int32_t Period, uint32_t Newest, uint32_t Step) {
  const THistoryRequest Header = MakeHistoryRequest("EURUSD", Period, 4, 8);
  std::string Reply(reinterpret_cast<const char*>(Header.data()), Header.size());
  const double Closes[] = {1.0842, 1.0851, std::nan(""), 1e300, 1.0838};
  for (int I = 4; I >= 0; --I) {
    Append(Reply, uint32_t(Newest - uint32_t(I) * Step));
    for (double Price : {1.084, 1.083, 1.086}) Append(Reply, Price);
    Append(Reply, Closes[I]);
    Append(Reply, 12.0);
  }
  return Reply;
}

// The chart fuzzer reads a reply of a 16-bit length, then quotes of time, bid and ask.
std::string ChartInput(int32_t Period, uint32_t Newest, uint32_t Step) {
  const std::string Reply = HistoryReply(Period, Newest, Step);
  std::string Input;
  Append(Input, uint16_t(Reply.size()));
  Input += Reply;
  const struct {
    uint32_t After;
    double Bid, Ask;
  } Quotes[] = {{1, 1.0845, 1.0847}, {2, std::nan(""), 1.0847}, {3, 1.0846, HUGE_VAL},
                {Step, 1.0849, 1.0851}, {Step + 1, 1e300, 1.0851}, {Step + 2, -1.0, 1.0851}};
  for (const auto& Q : Quotes) {
    Append(Input, uint32_t(Newest + Q.After));
    Append(Input, Q.Bid);
    Append(Input, Q.Ask);
  }
  return Input;
}

void ChartSeeds() {
  constexpr uint32_t Hour = 3600, Day = 86400;
  constexpr uint32_t Sat0309 = 1709942400;  // Saturday 2024-03-09 00:00
  Seed("fuzz_history_reply", "hourly", HistoryReply(60, Sat0309, Hour));
  Seed("fuzz_chart_bars", "minutes", ChartInput(1, Sat0309, 60));
  Seed("fuzz_chart_bars", "hourly", ChartInput(60, Sat0309, Hour));
  Seed("fuzz_chart_bars", "daily", ChartInput(1440, Sat0309, Day));
  Seed("fuzz_chart_bars", "weekly", ChartInput(10080, Sat0309 + Day, 7 * Day));
  Seed("fuzz_chart_bars", "monthly", ChartInput(43200, Sat0309 - 8 * Day, 29 * Day));
}

void TextSeeds() {
  Seed("fuzz_ini_file", "config",
       "; comment\r\n[Login]\r\nUser = 8001\r\nSave=1\r\nRate=0.25\r\nMask=0x7F\r\n\r\n[Window]\r\nCaption=\"a b\"\r\n");
  const std::string Bars = FormulaBars();
  Seed("fuzz_formula", "ma", "MA1:MA(CLOSE,5);\r\nMA2:=EMA(C,12)-EMA(C,26);\r\nX:IF(C>O,HHV(H,3),LLV(L,3));" + Bars);
  Seed("fuzz_formula", "cross", "INPUT:N(9,1,100);\r\nRSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\r\nK:SMA(RSV,3,1);\r\n"
       "DRAWTEXT(CROSS(K,50),L,'UP'),COLORRED;" + Bars);
  Seed("fuzz_rss_feed", "feed",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Market News</title>"
       "<link>http://127.0.0.1/</link><description>Market briefs</description>\n"
       "<item><title>DJ EURUSD edges higher to 1.0842</title><link>http://127.0.0.1/news/1</link>"
       "<description>&lt;p&gt;EURUSD trades at &lt;b&gt;1.0842&lt;/b&gt;.&lt;/p&gt;</description>"
       "<pubDate>March 5, 2013 14:20:00</pubDate></item>\n"
       "<item><title>伦敦金回落至2034.56</title><link>http://127.0.0.1/news/2</link>"
       "<description><![CDATA[<p>伦敦金报2034.56。</p>]]></description>"
       "<pubDate>Smarch 31,</pubDate></item>\n</channel></rss>\n");
  Seed("fuzz_workspace", "empty", R"({"version": 1})");
  Seed("fuzz_workspace", "desk", R"({
    "version": 1, "restore": true, "bottomTab": "JournalList", "splitter": [469, 231],
    "charts": {"active": 1, "tabs": [
      {"symbol": "EURUSD", "period": 60, "openedAt": 30, "live": false, "kind": "bars",
       "indicators": [{"name": "MA", "values": {"M1": "5", "M2": "10"}}, {"name": "MACD"}],
       "shapes": [{"kind": 2, "color": "#c0c0c0", "points": [{"at": "2026.12.11 10:00", "value": 1.0842},
                                                              {"at": "2026.12.11 14:00", "value": 1.0871}]},
                  {"kind": 24, "pane": 1, "color": "#ff0000", "text": "回调", "size": 9,
                   "points": [{"at": "2026.12.10 08:00", "value": -3.5}, {"at": "2026.12.10 08:00", "value": 0}]}]},
      {"symbol": "XAUUSD", "period": 30, "live": true}]},
    "quotes": {"view": "list", "width": 400, "columns": ["spread", "change", "time"],
               "hidden": ["USDX"], "order": ["XAUUSD", "EURUSD"]},
    "grids": {"TQVRateGrid": {"widths": [20, 90, 78, 78, 28, 0, 0, 0, 0, 0], "order": [0, 1, 3, 2, 4, 5, 6, 7, 8, 9]}}
  })");
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::cerr << "usage: fuzz_make_seeds <corpus folder>\n";
    return 2;
  }
  Root = Argv[1];
  TransportSeeds();
  RecordSeeds();
  ChartSeeds();
  TextSeeds();
  return 0;
}
