// Widgets and painting need one QApplication (fonts, pixmaps) for the whole test program. The
// per-account files the desk keeps go to a configuration folder of the test program's own, never
// to the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace {

class TAppEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    qputenv("XDG_CONFIG_HOME", ConfigHome_.path().toLocal8Bit());
    App_ = std::make_unique<QApplication>(Argc_, Argv_);
  }
  void TearDown() override { App_.reset(); }

 private:
  int Argc_ = 1;
  char Name_[16] = "qmx_widgets";
  char* Argv_[2] = {Name_, nullptr};
  QTemporaryDir ConfigHome_;
  std::unique_ptr<QApplication> App_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
