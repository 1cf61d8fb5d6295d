// The message ids the client words for its own failures and uses as fallbacks; the texts,
// defaults included, are the resource table's (TSYSResources), keyed by the id in decimal.
#pragma once

enum TMessageId : int {
  MsgUnknown = 10001,
  MsgNetwork = 10002,
  MsgSerialize = 10003,
  MsgNoAccount = 20003,
  MsgPasswordNotChanged = 20006,
  MsgRegisterUnknown = 20100,
  MsgOrderUnknown = 30000,
  MsgPositionClosed = 30010,    // the order dialogs' position is gone
  MsgPendingGone = 30011,       // the order dialogs' pending order is gone
};

// A refused login whose code the table lacks reads as the text under this key: the server has
// no id for it.
inline constexpr char MsgLoginFailedKey[] = "LoginFailed";
