// What the user wants to do with a product picked on the quote board.
#pragma once

enum class TTradeType { ttSell, ttBuy, ttAll };

// Which of a position's protective prices the user wants to change.
enum class TTradePendType { tpStop, tpLimit };
