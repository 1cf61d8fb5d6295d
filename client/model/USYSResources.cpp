/*
 * Keeps localized texts keyed by owner and key, filled from a language file and from built-in
 * defaults. The constructor and LoadFromFile register each default only where no matching pair
 * exists, so a text read from the file wins over the built-in one. GetText and SetDefault share
 * FindPair's case-insensitive linear search. GetText adds any absent pair with the caller's
 * default, so the table grows with each new text the program asks for. After loading, the entries
 * are rebuilt in owner-then-key order.
 */
#include "client/model/USYSResources.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "Public/AnsiCodec.h"
#include "Public/ToolsUtils.h"

const TPropTable* TResItem::PropTable() const {
  using T = TResItem;
  static const TPropTable table({
      prop::Str("ClassId", &T::ClassId),
      prop::Str("ResID", &T::ResID),
      prop::Str("Resource", &T::Resource),
  });
  return &table;
}

namespace {

struct TDefaultText {
  const char* ResID;
  const char* Text;  // UTF-8 here; stored as GBK
};

// Registered in this order, all with an empty owner.
const TDefaultText kDefaults[] = {
    {"PRACTICE", "模拟账户"},
    {"LIVE", "真实账户"},
    {"Bid", "卖价"},
    {"Ask", "买价"},
    {"Sell", "卖出"},
    {"Buy", "买入"},
    {"SellES", "卖出止损"},
    {"SellEL", "卖出限价"},
    {"BuyES", "买入止损"},
    {"BuyEL", "买入限价"},
    {"MarketBill", "市价订单"},
    {"PendingBill", "委托交易"},
    {"MarketClose", "市价平仓"},
    {"StopLimit", "止损止盈"},
    {"Low", "最低"},
    {"High", "最高"},
    {"Open", "开"},
    {"Close", "收"},
    {"Date", "时间"},
    {"SymbolCloseAll", "平仓所有开仓"},
    {"ConfirmSymbolCloseAll2", "平仓所有开仓%s%s仓位?"},
    {"ChangePasswordSucc", "修改密码成功。"},
    {"ResSigoffSysConfirmMessage", "你确定退出 %s ?"},
    {"AccountSimpleInfoShow",
     "账户 <B>%s</B>  余额 <B>%s</B> 净值 <B>%s</B> 浮动盈亏 <B>%s</B> 可用保证金 <B>%s</B> 风险率 <B>%s</B>"},
    {"Pricepanel", "交易面板-报价交易"},
    {"MarketCharting", "行情图表"},
    {"AccInfo", "账户信息"},
    {"RegistCustFailed", "注册账户失败,请稍后再试."},
    {"RegistCustSuccess", "注册账户成功, 登录名: %s  密码: %s"},
    {"LoginFailed", "帐号或密码错误，登录失败."},
    {"10001", "未知的错误."},
    {"10002", "网络连接无效或操作超时"},
    {"10003", "对象序列化错误"},
    {"20002", "帐号为空，操作失败."},
    {"20003", "帐号不存在,操作失败"},
    {"20004", "帐号被禁用或过期,登录失败"},
    {"20005", "密码错误,登录失败"},
    {"20006", "修改密码失败"},
    {"20007", "设置账户规则失败。"},
    {"20100", "新建账户未知错误."},
    {"20101", "客户名称不能为空."},
    {"20102", "归属代理不能为空."},
    {"20103", "不允许注册模拟账户."},
    {"20104", "新建账户重复."},
    {"30000", "交易发生未知错误."},
    {"30001", "停止交易，操作不能完成."},
    {"30002", "未知的交易类型，操作失败."},
    {"30003", "未知的错误，交易无法进行."},
    {"30004", "订单号为空，操作失败."},
    {"30005", "无效的商品品种."},
    {"30006", "无效的交易帐号."},
    {"30007", "无效的交易数量."},
    {"30008", "交易保证金不足，交易失败."},
    {"30009", "无效的订单，操作失败."},
    {"30010", "无效的订单号，订单已经被平仓."},
    {"30011", "无效的订单号，订单已经被取消或生效."},
    {"30012", "该订单不能被取消."},
    {"30013", "操作被拒绝."},
    {"30014", "该订单不能被删除."},
    {"30030", "超过交易限制"},
    {"30051", "Account Register failed, please check AccountId."},
    {"40000", "Stop Trading"},
    {"40001", "System error."},
    {"30015", "价格已发生改变,操作失败."},
    {"50001", "拒绝操作"},
    {"50002", "系统拒绝登录"},
    {"60001", "价格发生变化,操作失败."},
    {"60002", "60002"},
    {"60003", "60003"},
    {"60004", "60004"},
    {"60005", "60005"},
    {"60006", "60006"},
    {"60007", "60007"},
    {"60008", "60008"},
    {"60009", "60009"},
};

}  // namespace

TSYSResources::TSYSResources() { RegisterDefaults(); }

void TSYSResources::RegisterDefaults() {
  // Overwrite is false, so an entry already present, such as one read from the file, keeps its
  // text.
  for (const TDefaultText& d : kDefaults) SetDefault("", d.ResID, false, Utf8ToGbk(d.Text));
}

bool TSYSResources::LoadFromFile() {
  // Clearing first also drops the pairs that earlier GetText calls added.
  Clear();
  const bool found = TCollectionEx::LoadFromFile();
  // Defaults come after the file so they fill only the keys the file lacks.
  RegisterDefaults();
  SortEntries();
  return found;
}

void TSYSResources::SortEntries() {
  // The entries are copied out as values because Clear below destroys the items.
  std::vector<std::tuple<std::string, std::string, std::string>> entries;
  for (int i = 0; i < Count(); ++i)
    entries.emplace_back(Items(i)->ClassId, Items(i)->ResID, Items(i)->Resource);
  // Byte order, case-sensitive: the order of the file that SaveToFile writes.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    // The stable sort keeps equal pairs in their loaded order. The comparison is case-sensitive,
    // so Bid sorts before bid, while FindPair treats them as one pair and returns whichever comes
    // first.
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  Clear();
  for (auto& [classId, resId, text] : entries) {
    TResItem& item = *AddItem();
    item.ClassId = std::move(classId);
    item.ResID = std::move(resId);
    item.Resource = std::move(text);
  }
}

TResItem* TSYSResources::FindPair(const std::string& ClassId, const std::string& ResID) const {
  for (int i = 0; i < Count(); ++i) {
    TResItem* item = Items(i);
    // A linear scan that stops at the first match; an empty owner matches only an empty owner.
    if (SameText(item->ClassId, ClassId) && SameText(item->ResID, ResID)) return item;
  }
  return nullptr;
}

std::string TSYSResources::GetText(const std::string& ClassId, const std::string& ResID,
                                   const std::string& Default) {
  if (const TResItem* item = FindPair(ClassId, ResID)) return item->Resource;
  // Once registered, the next call returns this text even if it passes a different Default.
  SetDefault(ClassId, ResID, false, Default);
  return Default;
}

std::string TSYSResources::GetTextById(const std::string& ClassId, int Id, const std::string& Default) {
  // Id 30005 becomes the key 30005; a negative id keeps its minus sign.
  return GetText(ClassId, std::to_string(Id), Default);
}

void TSYSResources::SetDefault(const std::string& ClassId, const std::string& ResID, bool Overwrite,
                               const std::string& Text) {
  TResItem* item = FindPair(ClassId, ResID);
  if (!item) {
    item = AddItem();
    item->ClassId = ClassId;
    item->ResID = ResID;
  } else if (!Overwrite) {
    return;
  }
  item->Resource = Text;
}

void TSYSResources::SetDefaultById(const std::string& ClassId, int Id, bool Overwrite,
                                   const std::string& Text) {
  SetDefault(ClassId, std::to_string(Id), Overwrite, Text);
}

int TSYSResources::LanguageIndex() const {
  // With no separator, find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
  // used.
  const std::string name = FileName.substr(FileName.find_last_of("/\\") + 1);
  // Simplified is tested first, so a name containing both words gives 1; a name with neither gives
  // 2.
  if (name.find("Simplified") != std::string::npos) return 1;
  if (name.find("English") != std::string::npos) return 0;
  return 2;
}
