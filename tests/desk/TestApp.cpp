// Widgets and painting need one QApplication (fonts, pixmaps) for the whole test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class TAppEnvironment : public testing::Environment {
 public:
  void SetUp() override { App_ = std::make_unique<QApplication>(Argc_, Argv_); }
  void TearDown() override { App_.reset(); }

 private:
  int Argc_ = 1;
  char Name_[16] = "qmx_widgets";
  char* Argv_[2] = {Name_, nullptr};
  std::unique_ptr<QApplication> App_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
