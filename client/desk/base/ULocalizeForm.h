// Sets the captions of a form and its named children from the localized texts. A widget or
// action whose "Tag" property is 99 keeps the caption it was built with.
#pragma once

#include <string>

class QWidget;
class TSYSResources;

constexpr int kKeepCaptionTag = 99;

// The owner key is ClassId, or the form's object name when ClassId is empty.
void LocalizeForm(QWidget* Form, TSYSResources& Resources, const std::string& ClassId = {});
