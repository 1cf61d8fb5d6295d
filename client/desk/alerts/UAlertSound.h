// The sounds of the desk's alerts. The desk plays them through this interface, so that a test
// listens with a sink of its own and a machine without sound loses nothing but the sound.
#pragma once

#include <QObject>
#include <array>
#include <memory>

class QSoundEffect;

enum class TAlertSoundKind { Price, MarginWarning, StopOut, Count };

class TAlertSound {
 public:
  virtual ~TAlertSound() = default;
  virtual void Play(TAlertSoundKind Kind) = 0;
};

// The sounds shipped in the program, played through the machine's default audio output. Nothing
// is opened before the first sound; without an output device every sound is skipped and the
// first skip logged.
class TQtAlertSound : public TAlertSound {
 public:
  TQtAlertSound();
  ~TQtAlertSound() override;
  void Play(TAlertSoundKind Kind) override;

 private:
  bool HasOutput();

  std::array<std::unique_ptr<QSoundEffect>, size_t(TAlertSoundKind::Count)> Effects_;
  bool Checked_ = false;
  bool HasOutput_ = false;
};
