// What the user wants to do with a product picked on the quote board.
#pragma once

enum class TTradeType { ttSell, ttBuy, ttAll };
