// The receive path: raw bytes to frames, and compressed quote frames to ticks.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Public/ToolsUtils.h"
#include "client/model/UTick.h"
#include "client/transport/UFrameSplitter.h"
#include "client/transport/UIPClientX.h"

namespace {

// With 64 KiB frames (plus the six marker bytes each), a chunk ends partway through a frame, so
// the splitter has to carry partial frames between feeds.
constexpr size_t kChunk = 256 * 1024;  // what one socket read hands over

// Frames of random bytes, as compressed bodies look; a random "SendOK" inside is replaced.
std::string RandomFrames(size_t FrameSize, size_t Count) {
  // The fixed seed makes the stream the same on every run, so results can be compared.
  std::mt19937_64 Rng(42);
  std::string S;
  S.reserve(Count * (FrameSize + 6));
  for (size_t F = 0; F < Count; ++F) {
    for (size_t I = 0; I < FrameSize; I += 8) {
      uint64_t R = Rng();
      S.append(reinterpret_cast<const char*>(&R), std::min<size_t>(8, FrameSize - I));
    }
    // The search starts at the new frame's first byte, so the terminator of the frame before is
    // left intact. Each frame therefore holds exactly one "SendOK", its own terminator.
    for (size_t At; (At = S.find("SendOK", S.size() - FrameSize)) != std::string::npos;) S[At] = 's';
    S += "SendOK";
  }
  return S;
}

void BM_SplitterLargeFrames(benchmark::State& State) {
  const std::string Stream = RandomFrames(size_t(State.range(0)), 64);
  TFrameSplitter Splitter(64u << 20);
  size_t Frames = 0;
  for (auto _ : State) {
    // After each feed, every complete frame is drained, as a socket read handler would. The frame
    // count keeps growing across iterations.
    for (size_t At = 0; At < Stream.size(); At += kChunk) {
      Splitter.Feed(Stream.data() + At, std::min(kChunk, Stream.size() - At));
      std::string_view Body;
      while (Splitter.Next(Body) == TFrameSplitter::TResult::Frame) ++Frames;
    }
  }
  benchmark::DoNotOptimize(Frames);
  // Both benchmarks report the same byte count, so the splitter's throughput can be set directly
  // beside the bare memmem search.
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Stream.size()));
}
BENCHMARK(BM_SplitterLargeFrames)->Arg(64 << 10)->Arg(1 << 20);

// The bare search on the same buffer, for comparison.
void BM_MemmemSameBuffer(benchmark::State& State) {
  const std::string Stream = RandomFrames(size_t(State.range(0)), 64);
  size_t Frames = 0;
  for (auto _ : State) {
    const char* P = Stream.data();
    const char* End = P + Stream.size();
    while (const void* Hit = memmem(P, size_t(End - P), "SendOK", 6)) {
      ++Frames;
      // The search resumes past the six marker bytes, so a marker is never counted twice.
      P = static_cast<const char*>(Hit) + 6;
    }
  }
  benchmark::DoNotOptimize(Frames);
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Stream.size()));
}
BENCHMARK(BM_MemmemSameBuffer)->Arg(64 << 10)->Arg(1 << 20);

// Quote frames of ten ticks each: code 401, two header fields, then 45-byte ticks.
std::string QuoteStream(int Count) {
  std::mt19937 Rng(7);
  std::string S;
  for (int F = 0; F < Count; ++F) {
    std::string Body("\x91\x01\x00\x00\x00", 5);
    for (int T = 0; T < 10; ++T) {
      TTick Tick{};
      char Name[9];
      // "SYM" plus five digits is eight characters, which with the NUL fills Name exactly. The
      // same ten symbols repeat in every frame.
      std::snprintf(Name, sizeof Name, "SYM%05d", T);
      SetTickSymbol(Tick, Name);
      // The bids range from 1.1 up to 1.19999, in steps of 0.00001.
      Tick.Bid = 1.1 + (Rng() % 10000) * 1e-5;
      Tick.Ask = Tick.Bid + 0.0002;
      Tick.High = Tick.Bid + 0.01;
      Tick.Low = Tick.Bid - 0.01;
      // Time advances by one second per frame.
      Tick.Time = 1700000000 + F;
      Tick.Direction = int8_t(int(Rng() % 3) - 1);
      Body.append(reinterpret_cast<const char*>(&Tick), sizeof Tick);
    }
    // Body is compressed before the marker is appended, which matches Client.Compress below.
    CompressStream(Body);
    S += Body + "SendOK";
  }
  return S;
}

void BM_QuoteFramesToTicks(benchmark::State& State) {
  // These are static, so there is a single QCoreApplication for every run, and argc and argv
  // outlive it as Qt requires.
  static int Argc = 1;
  static char Name[] = "bench_transport";
  static char* Argv[] = {Name, nullptr};
  static QCoreApplication App(Argc, Argv);

  const int Frames = 2000;
  const std::string Stream = QuoteStream(Frames);
  TIPClientX Client;
  Client.Compress = true;
  int64_t Ticks = 0;
  double Sink = 0;
  QObject::connect(&Client, &TIPClientX::OnClientRecvDataX, &Client,
                   [&](const std::string&, const QByteArray& Data, int, int) {
                     // Only whole 45-byte ticks are read, and any trailing remainder is skipped.
                     // Summing the bids keeps the copying from being optimised away.
                     for (qsizetype At = 0; At + qsizetype(sizeof(TTick)) <= Data.size(); At += sizeof(TTick)) {
                       TTick Tick;
                       std::memcpy(&Tick, Data.constData() + At, sizeof Tick);
                       Sink += Tick.Bid;
                       ++Ticks;
                     }
                   });
  // The stream is fed in 64 KiB pieces, so many frames arrive split across two calls.
  for (auto _ : State)
    for (size_t At = 0; At < Stream.size(); At += 64 * 1024)
      Client.DataIn(Stream.data() + At, std::min<size_t>(64 * 1024, Stream.size() - At));
  benchmark::DoNotOptimize(Sink);
  State.SetItemsProcessed(int64_t(State.iterations()) * Frames);
  // kIsRate divides the tick total by the elapsed time.
  State.counters["ticks/s"] = benchmark::Counter(double(Ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuoteFramesToTicks);

}  // namespace
