// Golden records: the bytes the server sends, written out field by field in the order the
// name comparison gives (each byte AND 0xDF), so the encoder cannot agree with itself wrongly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/model/UCustBills.h"
#include "client/model/UCustomer.h"
#include "client/model/UProducts.h"
#include "client/model/USYSParams.h"

namespace {

struct Wire {
  std::string b;
  Wire& I(int32_t v) { return Raw(&v, 4); }
  Wire& D(double v) { return Raw(&v, 8); }
  Wire& S(const std::string& s) {
    I(int32_t(s.size()));
    b += s;
    return *this;
  }
  Wire& Raw(const void* p, size_t n) {
    b.append(static_cast<const char*>(p), n);
    return *this;
  }
};

// A false result from WriteToStream fails the test without stopping it. Whatever was written is
// still returned, so the byte comparison that follows shows how far the encoder got.
std::string Encode(const TCollectionItemEx& item) {
  std::string out;
  EXPECT_TRUE(item.WriteToStream(out));
  return out;
}

// Decodes the golden bytes into a fresh record, which must take all of them and encode back
// to the same bytes.
template <class T>
void ExpectDecodes(const std::string& golden) {
  T fresh;
  // The count starts at -1 so that a decoder that never sets it cannot pass the check against the
  // buffer size.
  int64_t consumed = -1;
  // An ASSERT here returns only from this helper. The calling test keeps running, and its own
  // checks still report.
  ASSERT_TRUE(fresh.ReadObjectFromBuf(reinterpret_cast<const uint8_t*>(golden.data()),
                                      int64_t(golden.size()), consumed));
  // Requiring every byte to be consumed catches a decoder that stops early, for example by
  // skipping a trailing field.
  EXPECT_EQ(consumed, int64_t(golden.size()));
  EXPECT_EQ(Encode(fresh), golden);
}

TEST(RecordWire, SysParamItemBytes) {
  TSYSParamItem p;
  p.ParamId = "PendBillUseMrg";
  p.ParamValue = "1";
  p.State = 1;
  // The 27 bytes add up as follows: length 14 plus "PendBillUseMrg" is 18, length 1 plus "1" is 5,
  // and State as an int32 is 4. The explicit length keeps the embedded zero bytes, which would
  // otherwise end the literal.
  const std::string golden(
      "\x0e\x00\x00\x00PendBillUseMrg"
      "\x01\x00\x00\x00"
      "1"
      "\x01\x00\x00\x00",
      27);
  EXPECT_EQ(Encode(p), golden);
  ExpectDecodes<TSYSParamItem>(golden);
}

TEST(RecordWire, ProductItemBytes) {
  TProductItem p;
  // Neighbouring fields of the same kind mostly get different values, so two of them swapped on
  // the wire changes the bytes. For example, bCanClose is 1 and bCanOpen is 2.
  p.Ask = 1.2052;          p.bCanClose = 1;         p.bCanOpen = 2;        p.Bid = 1.2050;
  p.CanTrade = 3;          p.Comm = 4.5;            p.COMMCLOSE = 5.5;     p.Currency = "EUR";
  p.CurrImgIdx = 6;        p.CurrRefSymbol = "EURUSD"; p.DAmount = 100000; p.DesCurency = "USD";
  p.DesImgIdx = 7;         p.Digit = 4;             p.DSymbol = "EURUSD.d"; p.dUnit = 0.0001;
  p.FCOMMCAL = 8;          p.FMarginInit = 9.5;     p.FMrgCal = 10;        p.FMrgRate = 11.5;
  p.FPipValue = 12.5;      p.FProfitCal = 13;       p.HangPips = 14;       p.itype = 1;
  p.LimitPips = 15;        p.MRate = 1.2051;        p.Pips = 16;           p.PrmBuy = 17.5;
  p.PRMCAL = 18;           p.PrmSell = 19.5;        p.Rate = 1;            p.RefSymbol = "USDJPY";
  p.reserved_1 = 20;       p.reserved_2 = 21;       p.reserved_3 = "r3";   p.reserved_4 = "r4";
  // S counts bytes, not characters, so this non-ASCII name goes out with a length prefix of 4.
  p.reserved_5 = 22.5;     p.reserved_6 = 23.5;     p.Seq = 24;            p.sName = "\xc5\xb7\xd4\xaa";
  p.State = 25;            p.StopPips = 26;         p.Symbol = "EURUSD";

  // The chain follows the assignments above in order. Rate travels as a double, D(1), even though
  // it was given the integer 1. DAmount, given 100000, travels as an int32.
  const std::string golden = Wire()
      .D(1.2052).I(1).I(2).D(1.2050).I(3).D(4.5).D(5.5).S("EUR").I(6).S("EURUSD").I(100000)
      .S("USD").I(7).I(4).S("EURUSD.d").D(0.0001).I(8).D(9.5).I(10).D(11.5).D(12.5).I(13).I(14)
      .I(1).I(15).D(1.2051).I(16).D(17.5).I(18).D(19.5).D(1).S("USDJPY")
      .I(20).I(21).S("r3").S("r4").D(22.5).D(23.5)
      .I(24).S("\xc5\xb7\xd4\xaa").I(25).I(26).S("EURUSD").b;
  EXPECT_EQ(Encode(p), golden);
  ExpectDecodes<TProductItem>(golden);
}

TEST(RecordWire, CustBillItemBytes) {
  TCustBillItem b;
  b.AlertAlias = "al";     b.AlertEmail = "a@b";    b.Amount = 100000;     b.BillId = "B0001";
  b.Checksum = "ck";       b.CloseAmount = 2;       b.ClosePrice = 1.2050; b.CloseQty = 3;
  b.Comm = -4.5;           b.CompId = "C1";         b.CustId = "8001";     b.CustName = "Li";
  // Date-time fields are sent as 8-byte doubles like any D field. Here 46000.25 means a quarter of
  // a day past day 46000.
  b.dtOpen = 46000.25;     b.dUnit = 0.0001;        b.FId = 5;             b.itype = 1;
  b.Leverage = 100;        b.Limit = 1.25;          b.MTMpl = 500.5;       b.OpenPrice = 1.2;
  b.pips = 50;             b.Price = 1.1999;        b.Prms = -6.5;         b.Qty = 7;
  b.RefBillId = "R9";      b.ReOpenDt = 46001.5;    b.reserved_1 = 8;      b.reserved_2 = 9;
  b.reserved_3 = "x";      b.reserved_4 = "y";      b.reserved_5 = 10.5;   b.reserved_6 = 11.5;
  b.State = 1;             b.Stop = 1.15;           b.StopMPips = 12;      b.stype = "MO";
  b.Symbol = "EURUSD";     b.UnitSize = 13;         b.usedMrg = 1000.25;   b.validDt = 46002.75;

  // Comm and Prms are negative, so the sign bit of a double has to survive the round trip.
  const std::string golden = Wire()
      .S("al").S("a@b").I(100000).S("B0001").S("ck").I(2).D(1.2050).I(3).D(-4.5).S("C1")
      .S("8001").S("Li").D(46000.25).D(0.0001).I(5).I(1).I(100).D(1.25).D(500.5).D(1.2)
      .I(50).D(1.1999).D(-6.5).I(7).S("R9").D(46001.5)
      .I(8).I(9).S("x").S("y").D(10.5).D(11.5)
      .I(1).D(1.15).I(12).S("MO").S("EURUSD").I(13).D(1000.25).D(46002.75).b;
  EXPECT_EQ(Encode(b), golden);
  ExpectDecodes<TCustBillItem>(golden);
}

TEST(RecordWire, CustomerItemBytes) {
  TCustomerItem c;
  c.Address = "addr";      c.Amount = 1;            c.Area = "area";       c.Balance = 10000.5;
  c.BankCode = "bc";       c.BankName = "bn";       c.bCanFund = 2;        c.bCanTrade = 3;
  c.bOnline = 4;           c.Checksum = "ck";       c.Comm = -5.5;         c.CommScale = 6.5;
  c.CompId = "C1";         c.Currency = "USD";      c.CustId = "8001";     c.DefaultQty = 7;
  c.dtLogin = 46000.5;     c.dtLogout = 46000.75;   c.dtOpen = 45000;      c.Email = "e@x";
  c.Equity = 9999.25;      c.Fax = "fax";           c.FirstName = "fn";    c.iCustId = 8001;
  c.IDCard = "id";         c.IPLogin = "1.2.3.4";   c.itype = 1;           c.LastName = "ln";
  c.Leverage = 100;        c.MC = 8.5;              c.MinMC = 9.5;         c.Mnmt = 10.5;
  c.MnmtScale = 11.5;      c.Mobile = "mob";        c.MTMpl = -12.5;       c.Netpl = -13.5;
  // The password is just another length-prefixed string on the wire, here with a prefix of 16.
  c.OpenTrades = 14;       c.password = "0123456789abcdef"; c.Prms = 15.5; c.Qty = 16;
  c.reserved_1 = 17;       c.reserved_2 = 18;       c.reserved_3 = "r3";   c.reserved_4 = "r4";
  c.reserved_5 = 19.5;     c.reserved_6 = 20.5;     c.Sale = "sale";       c.State = 21;
  c.Tel = "tel";           c.UnitSize = 100000;     c.usblMrg = 22.5;      c.usblMrgScale = 23.5;
  c.usedMrg = 24.5;        c.usedMrgScale = 25.5;

  // CustId and iCustId both hold 8001, but the first travels as a 4-byte string with its prefix
  // and the second as a bare int32.
  const std::string golden = Wire()
      .S("addr").I(1).S("area").D(10000.5).S("bc").S("bn").I(2).I(3).I(4).S("ck").D(-5.5)
      .D(6.5).S("C1").S("USD").S("8001").I(7).D(46000.5).D(46000.75).D(45000).S("e@x")
      .D(9999.25).S("fax").S("fn").I(8001).S("id").S("1.2.3.4").I(1).S("ln").I(100).D(8.5)
      .D(9.5).D(10.5).D(11.5).S("mob").D(-12.5).D(-13.5).I(14).S("0123456789abcdef")
      .D(15.5).I(16).I(17).I(18).S("r3").S("r4").D(19.5).D(20.5).S("sale").I(21).S("tel")
      .I(100000).D(22.5).D(23.5).D(24.5).D(25.5).b;
  EXPECT_EQ(Encode(c), golden);
  ExpectDecodes<TCustomerItem>(golden);
}

TEST(RecordWire, TruncatedRecordIsRejected) {
  // The frame is 4+14, 4+1 and 4 bytes, 27 in all. The cuts stop at nothing, inside the first
  // length, inside "ServerTimeZone", and one byte short of State. The reader must refuse each of
  // them.
  const std::string golden = Wire().S("ServerTimeZone").S("8").I(1).b;
  for (size_t cut : {size_t(0), size_t(3), size_t(10), golden.size() - 1}) {
    TSYSParamItem p;
    int64_t consumed = -1;
    // Only the refusal is checked. What a failed read leaves in consumed is not examined.
    EXPECT_FALSE(p.ReadObjectFromBuf(reinterpret_cast<const uint8_t*>(golden.data()), int64_t(cut),
                                     consumed))
        << "cut at " << cut;
  }
}

}  // namespace
