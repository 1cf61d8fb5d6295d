/*
 * Tests the base dialog against a data module kept in a temporary folder. A probe dialog built on
 * the base records the caption seen in InitDialog, its label text and each tick symbol passed to
 * DoTick. The fixture seeds translated text for the probe's object name and its label, registers
 * one symbol and switches the tick store on. Send pushes one raw tick record through the store's
 * receive path. The tests call StartTicks, then call Timer1Timer in place of waiting out the
 * delay, and check that ticks reach a dialog only from that call until it is closed or freed.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "Public/AnsiCodec.h"
#include "client/desk/base/UfrmBaseDlgEx.h"
#include "client/model/USYSResources.h"
#include "client/model/UTickContainer.h"
#include "client/session/UAppDM.h"

namespace {

// A dialog that records what the base hands it.
class TProbeDlg : public TfrmBaseDlgEx {
 public:
  TProbeDlg(TAppDM& AppDM, bool KeepCaption = false) : TfrmBaseDlgEx(AppDM) {
    setObjectName("frmProbeDlg");
    setWindowTitle("Probe");
    // The first test shows that a Tag of 99 keeps the title "Probe" while the label is still
    // translated.
    if (KeepCaption) setProperty("Tag", 99);
    Label = new QLabel("Price", this);
    Label->setObjectName("lblPrice");
    // FormCreate runs only after the object name is set and the label exists, so the texts seeded
    // for "frmProbeDlg" and "lblPrice" can reach both.
    FormCreate();
  }
  void InitDialog() override { TitleAtInit = windowTitle(); }
  void DoTick(QObject*, const TTick& Tick) override { Ticks.push_back(std::string(TickSymbol(Tick))); }

  QLabel* Label;
  QString TitleAtInit;
  std::vector<std::string> Ticks;
};

struct BaseDlgFixture : ::testing::Test {
  // Dir is declared before AppDM, so the folder exists when AppDM takes its path.
  BaseDlgFixture() : AppDM(Dir.path().toStdString(), true) {
    AppDM.DataModuleCreate();
    AppDM.Resources->SetDefault("frmProbeDlg", "Caption", true, Utf8ToGbk("探针"));
    AppDM.Resources->SetDefault("frmProbeDlg", "lblPrice", true, Utf8ToGbk("价格"));
    AppDM.TickContainer->FindOrAddSymbol("EURUSD", "EURUSD", 0.0001, 2);
    AppDM.TickContainer->SetActive(true);
  }
  ~BaseDlgFixture() override { AppDM.TickContainer->SetActive(false); }

  void Send(const char* Symbol) {
    // Zero-initialised, so fields other than the symbol, Bid and Ask carry no stray bytes when the
    // struct is sent as raw data.
    TTick tick{};
    SetTickSymbol(tick, Symbol);
    tick.Bid = 1.2;
    tick.Ask = 1.2002;
    AppDM.TickContainer->OnIPClientRecvDataX(TTickContainer::kTickCode, reinterpret_cast<const uint8_t*>(&tick),
                                             int64_t(sizeof tick));
  }

  QTemporaryDir Dir;
  TAppDM AppDM;
};

TEST_F(BaseDlgFixture, LocalizesBeforeInitDialog) {
  TProbeDlg dlg(AppDM);
  EXPECT_EQ(dlg.TitleAtInit, QStringLiteral("探针"));
  EXPECT_EQ(dlg.Label->text(), QStringLiteral("价格"));
  TProbeDlg kept(AppDM, true);
  EXPECT_EQ(kept.windowTitle(), QStringLiteral("Probe"));
  EXPECT_EQ(kept.Label->text(), QStringLiteral("价格"));
}

TEST_F(BaseDlgFixture, TicksArriveOnlyAfterTheDelayAndUntilClose) {
  TProbeDlg dlg(AppDM);
  dlg.StartTicks();
  EXPECT_TRUE(dlg.Timer1.isActive());
  EXPECT_EQ(dlg.Timer1.interval(), 1000);
  Send("EURUSD");  // within the first second
  EXPECT_TRUE(dlg.Ticks.empty());
  EXPECT_FALSE(dlg.Subscribed());

  dlg.Timer1Timer();  // the timer's second is up
  EXPECT_FALSE(dlg.Timer1.isActive());
  Send("EURUSD");
  EXPECT_EQ(dlg.Ticks, std::vector<std::string>{"EURUSD"});

  dlg.reject();
  EXPECT_FALSE(dlg.Subscribed());
  Send("EURUSD");
  EXPECT_EQ(dlg.Ticks.size(), 1u);
}

TEST_F(BaseDlgFixture, DialogFreedWhileSubscribedLeavesTheQuoteStore) {
  {
    auto early = std::make_unique<TProbeDlg>(AppDM);
    early->StartTicks();  // freed before its second is up: never subscribes
    auto late = std::make_unique<TProbeDlg>(AppDM);
    late->StartTicks();
    late->Timer1Timer();
    ASSERT_TRUE(late->Subscribed());
  }
  // Both dialogs are gone; a quote must not reach either of them.
  Send("EURUSD");
  // After both dialogs are freed, a new subscriber gets exactly one tick.
  TProbeDlg after(AppDM);
  after.StartTicks();
  after.Timer1Timer();
  Send("EURUSD");
  EXPECT_EQ(after.Ticks.size(), 1u);
}

}  // namespace
