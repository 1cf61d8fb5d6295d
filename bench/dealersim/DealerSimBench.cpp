// The simulator's hot paths: one quote step for every product, framed for the wire, with its
// bids kept in the database, a chart request's reply, the start's made-up history, and the
// trading connection's frame cutting.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tools/dealersim/DealerStore.h"
#include "tools/dealersim/FrameDecoder.h"
#include "tools/dealersim/QuoteFeed.h"

using namespace dealersim;

namespace {

// A morning of 2024, so that every period has its full made-up history.
constexpr int32_t kStart = 1709712000;

void AddProducts(TQuoteFeed& Feed, int Products) {
  for (int i = 0; i < Products; ++i)
    Feed.AddProduct({"SYM" + std::to_string(i), 4, 0.0001, 3, 1.0 + i * 0.1, 1.2}, kStart);
}

TQuoteFeed Feed(int Products) {
  TQuoteFeed feed(1);
  AddProducts(feed, Products);
  return feed;
}

void QuoteStepFramed(benchmark::State& State) {
  TQuoteFeed feed = Feed(int(State.range(0)));
  int32_t now = kStart;
  for (auto _ : State) benchmark::DoNotOptimize(EncodeFrame(QuoteFrameBody(feed.Step(++now))));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(QuoteStepFramed)->Arg(11)->Arg(100);

// The server's step: the bids of every product written to a database file as one change.
void QuoteStepKept(benchmark::State& State) {
  const std::filesystem::path db = std::filesystem::temp_directory_path() / "bench_dealersim_kept.db";
  std::filesystem::remove(db);
  {
    TDealerStore store(db.string());
    TQuoteFeed feed(1);
    feed.KeepPricesIn(store);
    AddProducts(feed, int(State.range(0)));
    int32_t now = kStart;
    for (auto _ : State) benchmark::DoNotOptimize(feed.Step(++now));
    State.SetItemsProcessed(State.iterations() * State.range(0));
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
}
BENCHMARK(QuoteStepKept)->Arg(11);

// A chart request of the longest reply: the minute bars, framed.
void HistoryReply(benchmark::State& State) {
  TQuoteFeed feed = Feed(11);
  const THistoryRequest request{std::string(kHistoryRecordSize, '\0'), "SYM3", 1, 4};
  for (auto _ : State) benchmark::DoNotOptimize(EncodeFrame(HistoryReplyBody(request, feed.Bars("SYM3", 1))));
}
BENCHMARK(HistoryReply);

// The start: every product's history of every period made up.
void ProductsAdded(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(Feed(int(State.range(0))));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(ProductsAdded)->Arg(11);

void FrameDecoding(benchmark::State& State) {
  std::string stream;
  for (int i = 0; i < 100; ++i) stream += EncodeFrame(std::string(6, '\0') + std::string(600, char('a' + i % 26)));
  for (auto _ : State) {
    TFrameDecoder decoder;
    benchmark::DoNotOptimize(decoder.Feed(stream.data(), stream.size()));
  }
  State.SetBytesProcessed(State.iterations() * int64_t(stream.size()));
}
BENCHMARK(FrameDecoding);

}  // namespace
