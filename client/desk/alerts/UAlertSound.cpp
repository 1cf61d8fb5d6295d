/*
 * Plays the alert sounds shipped in the program's resources through QSoundEffect. One effect per
 * kind is created at its first play and kept for later plays. The audio output is looked up once,
 * at the first play, and when there is none every play returns at once.
 */
#include "client/desk/alerts/UAlertSound.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "Public/DebugLog.h"

namespace {

// Built from tools/mkalertsounds into the program's resources.
const char* const kSoundFiles[] = {"qrc:/sounds/price.wav", "qrc:/sounds/margin.wav", "qrc:/sounds/stopout.wav"};
// The table is indexed by the kind's value, so its order must follow TAlertSoundKind.
static_assert(std::size(kSoundFiles) == size_t(TAlertSoundKind::Count), "a file for every sound");

}  // namespace

TQtAlertSound::TQtAlertSound() = default;
TQtAlertSound::~TQtAlertSound() = default;

bool TQtAlertSound::HasOutput() {
  if (!Checked_) {
    Checked_ = true;
    // The answer is kept, so a device attached after the first play is not seen by this instance.
    HasOutput_ = !QMediaDevices::defaultAudioOutput().isNull();
    if (!HasOutput_) DebugLog("Alert sounds: no audio output device, sounds are skipped");
  }
  return HasOutput_;
}

void TQtAlertSound::Play(TAlertSoundKind Kind) {
  const size_t Index = size_t(Kind);
  // Count, or any value past the table, is ignored.
  if (Index >= Effects_.size() || !HasOutput()) return;
  std::unique_ptr<QSoundEffect>& Effect = Effects_[Index];
  if (!Effect) {
    Effect = std::make_unique<QSoundEffect>();
    Effect->setSource(QUrl(QString::fromLatin1(kSoundFiles[Index])));
    Effect->setVolume(0.8f);
  }
  // An effect that failed to load is kept rather than rebuilt, so the failure is logged at every
  // play.
  if (Effect->status() == QSoundEffect::Error) {
    DebugLogFmt("Alert sounds: %s cannot be played", kSoundFiles[Index]);
    return;
  }
  // A sound still loading plays once it is loaded.
  Effect->play();
}
