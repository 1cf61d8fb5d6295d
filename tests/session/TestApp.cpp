// The transport needs an event loop: one application object for the whole test program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

namespace {

class TAppEnvironment : public testing::Environment {
 public:
  void SetUp() override { App_ = std::make_unique<QCoreApplication>(Argc_, Argv_); }
  void TearDown() override { App_.reset(); }

 private:
  int Argc_ = 1;
  char Name_[16] = "qmx_test";
  char* Argv_[2] = {Name_, nullptr};
  std::unique_ptr<QCoreApplication> App_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new TAppEnvironment);

}  // namespace
