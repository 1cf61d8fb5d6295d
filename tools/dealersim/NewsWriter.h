// The two RSS 2.0 news feeds, Simplified Chinese and English, written as files under a
// folder that any static web server can serve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dealersim {

struct TNewsQuote {
  std::string Symbol;
  std::string NameUtf8;  // the product's display name
  double Bid = 0;
  double Change = 0;  // since the start of the run
  int Digit = 4;
};

// The feed paths the client asks for, relative to the served folder.
extern const char* const kChineseFeedPath;
extern const char* const kEnglishFeedPath;

// Writes both feeds under Dir with one market item per quote, the newest first, dated back
// from Now (seconds since 1970 on the local clock). False when a file cannot be written.
bool WriteNewsFeeds(const std::string& Dir, const std::vector<TNewsQuote>& Quotes, int64_t Now);
// The publication date as the client reads it: "March 5, 2013 14:20:00".
std::string NewsDate(int64_t Seconds);

}  // namespace dealersim
