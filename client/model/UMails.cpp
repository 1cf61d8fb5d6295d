/*
 * Pairs each of the mail record's 13 members with its key in a table built once as a
 * function-local static.
 */
#include "client/model/UMails.h"

const TPropTable* TMailItem::PropTable() const {
  using T = TMailItem;
  static const TPropTable table({
      prop::Str("content", &T::content),
      prop::Int("cType", &T::cType),
      prop::DateTime("dt", &T::dt),
      prop::DateTime("dtEnd", &T::dtEnd),
      prop::DateTime("dtStart", &T::dtStart),
      prop::Int("FId", &T::FId),
      prop::Int("itype", &T::itype),
      prop::Str("mailfrom", &T::mailfrom),
      prop::Str("mailto", &T::mailto),
      prop::Str("remark", &T::remark),
      prop::Int("sendok", &T::sendok),
      prop::Int("state", &T::state),
      prop::Str("subject", &T::subject),
  });
  return &table;
}
