// Qt's own texts (standard buttons, calendar pop-ups, file dialogs) and the number and date
// conventions follow the language the trader picked, not the machine's locale.
#pragma once

#include <string>

// Word is the language file's word: "English", "Simplified" or "Traditional".
void SetQtLanguage(const std::string& Word);
