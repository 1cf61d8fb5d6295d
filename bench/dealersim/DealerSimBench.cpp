// The simulator's hot paths: one quote step for every product, framed for the wire, and
// the trading connection's frame cutting.
#include <benchmark/benchmark.h>

#include "tools/dealersim/FrameDecoder.h"
#include "tools/dealersim/QuoteFeed.h"

using namespace dealersim;

namespace {

TQuoteFeed Feed(int Products) {
  TQuoteFeed feed(1);
  for (int i = 0; i < Products; ++i)
    feed.AddProduct({"SYM" + std::to_string(i), 4, 0.0001, 3, 1.0 + i * 0.1, 1.2}, 0);
  return feed;
}

void QuoteStepFramed(benchmark::State& State) {
  TQuoteFeed feed = Feed(int(State.range(0)));
  int32_t now = 0;
  for (auto _ : State) benchmark::DoNotOptimize(EncodeFrame(QuoteFrameBody(feed.Step(++now))));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(QuoteStepFramed)->Arg(11)->Arg(100);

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
