// The wire layout of the remaining record classes: field names in the order they travel and
// their kinds (i int32, d double, t date-time, s string), as the server's field lists give them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/model/UCompParams.h"
#include "client/model/UCompanys.h"
#include "client/model/UCustBills.h"
#include "client/model/UCustFunds.h"
#include "client/model/UCustHistorys.h"
#include "client/model/UMails.h"
#include "client/model/USYSResources.h"

namespace {

// Turns a property's kind and subtype into the one letter used in the expected kind strings. Only
// 32-bit integers, doubles, date-times and plain strings get a letter. Every other combination
// gives '?', which no expected string contains, so a field of any other type fails the comparison.
char KindOf(const TPropInfo& p) {
  switch (p.Kind) {
    case TTypeKind::Integer:
      return p.Subtype == int(TOrdType::S32) ? 'i' : '?';
    case TTypeKind::Float:
      return p.Subtype == int(TFloatType::DateTime) ? 't' : p.Subtype == int(TFloatType::Double) ? 'd' : '?';
    case TTypeKind::String:
      return p.Subtype == int(TStrType::Plain) ? 's' : '?';
    default:
      return '?';
  }
}

// Each case pairs a record with its field names and a kinds string that has one letter per name,
// position by position. For example, TCustBill_Query's "issittis" makes BillState an int32, CompId
// and CustId strings, and dtEnd and dtStart date-times.
TEST(RecordTables, WireOrderAndKinds) {
  struct Case {
    // The record is held through its base type so that one loop can ask every class for its
    // property table.
    std::unique_ptr<TPersistentEx> record;
    const char* names;
    const char* kinds;
  };
  Case cases[] = {
      {std::make_unique<TCompParamItem>(),
       "CanTrade,Comm,COMMCLOSE,CompId,FCOMMCAL,PrmBuy,PRMCAL,PrmSell,reserved_1,reserved_2,reserved_3,"
       "reserved_4,reserved_5,reserved_6,Symbol",
       "iddsididiissdds"},
      {std::make_unique<TCompanyItem>(),
       "AccountId,Address,CheckSum,CName,Comm,COMMRATE,CompId,CType,CustIdPrefix,dtLogin,dtLogout,dtOpen,"
       "Email,Fax,Grade,HomePage,IPLogin,Linker,Mnmt,Mobile,MrgLimit,MrgLimitRate,MRGRATE,MTMPLRATE,Online,"
       "OrderIdPrefix,Password,PCompID,PCustIdPrefix,POrderIdPrefix,PostCode,QtyList,reserved_1,reserved_2,"
       "reserved_3,reserved_4,reserved_5,reserved_6,ShortName,state,TAXRATE,Tel",
       "ssssddsistttssisssdsddddisssssssiissddsids"},
      {std::make_unique<TCustBill_Query>(), "BillState,CompId,CustId,CustiType,dtEnd,dtStart,subCust,Symbol",
       "issittis"},
      {std::make_unique<TCustHistoryItem>(),
       "AMOUNT,Checksum,CLOSEBILLID,CLOSEDT,CLOSEPRICE,Comm,CommSett,CompId,CUSTID,CustName,DUNIT,FID,ITYPE,"
       "LEVERAGE,Limit,MTMPL,Netpl,OPENBILLID,OPENDT,OPENPRICE,PIPS,Prms,QTY,reserved_1,reserved_2,"
       "reserved_3,reserved_4,reserved_5,reserved_6,STATE,Stop,SYMBOL,UNITSIZE",
       "isstddisssdiiidddstdidiiissddidsi"},
      {std::make_unique<TCustFund_Query>(), "CompId,CustId,CustiType,dtEnd,dtStart,ProState,stype,SubCust",
       "ssittisi"},
      {std::make_unique<TCustFundItem>(),
       "ACTIVE,AMOUNT,AUTODO,BEFAMOUNT,BILLID,BILLTYPE,CLOSEPRICE,CompId,CUSTID,CustName,DES,DTCLOSE,DTLOG,"
       "DTOPEN,FID,FUNDTYPE,ITYPE,LASTAMOUNT,OPENPRICE,QTY,STYPE,SYMBOL",
       "ididssdsssstttisiddiss"},
      {std::make_unique<TCustFundSummItem>(),
       "Amount_AD,Amount_CF,Amount_DP,Amount_DV,Amount_FC,Amount_PF,Amount_PL,Amount_WH,Balance,Balance_End,"
       "Balance_Start,compid,CompName,CustId,custname,dtEnd,dtStart,Equity,HBillAmount,HBillNum,HBillQty,"
       "iCustId,MTMpl,Sale,usedMrg",
       "dddddddddddssssttdidiidsd"},
      {std::make_unique<TMailItem>(),
       "content,cType,dt,dtEnd,dtStart,FId,itype,mailfrom,mailto,remark,sendok,state,subject", "sitttiisssiis"},
      {std::make_unique<TResItem>(), "ClassId,ResID,Resource", "sss"},
  };
  // The names listed in each case run alphabetically without regard to letter case, as
  // "Comm,COMMCLOSE,CompId" shows. A field that is moved, dropped, renamed or retyped changes one
  // of the two built strings.
  for (const Case& c : cases) {
    std::string names, kinds;
    // WireOrder yields the properties in the sequence they are serialized. That sequence, not
    // declaration order, is what the server expects.
    for (const TPropInfo* p : c.record->PropTable()->WireOrder()) {
      // The comma is added only before the second and later names, so the joined list has no
      // leading separator.
      names += (names.empty() ? "" : ",") + p->Name;
      kinds += KindOf(*p);
    }
    // The class name goes into the failure message so that a mismatch tells which record's table
    // drifted.
    EXPECT_EQ(names, c.names) << c.record->ClassName();
    EXPECT_EQ(kinds, c.kinds) << c.record->ClassName();
  }
}

}  // namespace
