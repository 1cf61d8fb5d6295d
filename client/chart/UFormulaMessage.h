// The message boxes of the formula engine. The engine knows nothing of widgets: each
// engine hands its messages to its own hook, which the chart view routes to a real message
// box and tests capture. Without a hook the message is dropped.
#pragma once

#include <functional>
#include <string>

using TFormulaMessageHook = std::function<void(const std::string& Text)>;

// The engine's own texts are written as UTF-8 in the sources and live as GBK bytes, like
// every other text of the client.
std::string FormulaText(const char* Utf8);
