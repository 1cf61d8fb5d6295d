// mkalertsounds FOLDER: writes the desk's alert sounds into FOLDER as 16-bit mono WAV files.
// Each sound is a few sine tones, every tone with a short rise and fall so that it starts and
// ends without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRiseMs = 8;
constexpr double kFallMs = 40;

struct TTone {
  double Hz;  // 0: silence
  int Ms;
};

struct TSound {
  const char* File;
  std::vector<TTone> Tones;
};

// A price reached: two rising notes. The margin warning: three short middle notes. The dealer's
// liquidation: three falling notes, longer.
const TSound kSounds[] = {
    {"price.wav", {{880, 110}, {0, 40}, {1175, 160}}},
    {"margin.wav", {{622, 140}, {0, 70}, {622, 140}, {0, 70}, {622, 140}}},
    {"stopout.wav", {{660, 200}, {0, 40}, {494, 200}, {0, 40}, {330, 320}}},
};

void AppendTone(const TTone& Tone, std::vector<int16_t>& Samples) {
  const int Count = kRate * Tone.Ms / 1000;
  const int Rise = int(kRate * kRiseMs / 1000);
  const int Fall = int(kRate * kFallMs / 1000);
  for (int I = 0; I < Count; ++I) {
    double Envelope = 1;
    if (I < Rise) Envelope = double(I) / Rise;
    if (Count - I < Fall) Envelope = std::min(Envelope, double(Count - I) / Fall);
    const double Value = Tone.Hz > 0 ? 0.45 * Envelope * std::sin(2 * kPi * Tone.Hz * I / kRate) : 0;
    Samples.push_back(int16_t(std::lround(Value * 32767)));
  }
}

void Put32(std::ofstream& Out, uint32_t Value) {
  for (int I = 0; I < 4; ++I) Out.put(char((Value >> (8 * I)) & 0xff));
}

void Put16(std::ofstream& Out, uint16_t Value) {
  Out.put(char(Value & 0xff));
  Out.put(char(Value >> 8));
}

bool WriteWav(const std::string& Path, const std::vector<int16_t>& Samples) {
  std::ofstream Out(Path, std::ios::binary);
  const uint32_t Data = uint32_t(Samples.size() * 2);
  Out.write("RIFF", 4);
  Put32(Out, 36 + Data);
  Out.write("WAVEfmt ", 8);
  Put32(Out, 16);
  Put16(Out, 1);  // PCM
  Put16(Out, 1);  // mono
  Put32(Out, kRate);
  Put32(Out, kRate * 2);
  Put16(Out, 2);
  Put16(Out, 16);
  Out.write("data", 4);
  Put32(Out, Data);
  for (const int16_t Sample : Samples) Put16(Out, uint16_t(Sample));
  return bool(Out);
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::fprintf(stderr, "usage: mkalertsounds FOLDER\n");
    return 2;
  }
  for (const TSound& Sound : kSounds) {
    std::vector<int16_t> Samples;
    for (const TTone& Tone : Sound.Tones) AppendTone(Tone, Samples);
    const std::string Path = std::string(Argv[1]) + "/" + Sound.File;
    if (!WriteWav(Path, Samples)) {
      std::fprintf(stderr, "mkalertsounds: cannot write %s\n", Path.c_str());
      return 1;
    }
  }
  return 0;
}
