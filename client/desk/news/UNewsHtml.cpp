#include "client/desk/news/UNewsHtml.h"

#include <QStringList>
#include <QStringView>

namespace {

// What becomes of an element of the description.
enum class TRole {
  Kept,     // written with its markup (a link with its address only)
  Void,     // written, nothing inside
  Space,    // dropped, its text apart from the next by a blank (table cells)
  Break,    // dropped, its text on lines of its own (tables, rows, blocks, headings)
  Hidden,   // dropped with its text
  Dropped,  // dropped, its text runs on
};

const struct {
  const char* Name;
  TRole Role;
} kRoles[] = {
    {"a", TRole::Kept},          {"b", TRole::Kept},        {"i", TRole::Kept},
    {"u", TRole::Kept},          {"em", TRole::Kept},       {"strong", TRole::Kept},
    {"p", TRole::Kept},          {"ul", TRole::Kept},       {"ol", TRole::Kept},
    {"li", TRole::Kept},         {"br", TRole::Void},       {"td", TRole::Space},
    {"th", TRole::Space},        {"table", TRole::Break},   {"tr", TRole::Break},
    {"caption", TRole::Break},   {"div", TRole::Break},     {"blockquote", TRole::Break},
    {"pre", TRole::Break},       {"hr", TRole::Break},      {"center", TRole::Break},
    {"dl", TRole::Break},        {"dt", TRole::Break},      {"dd", TRole::Break},
    {"h1", TRole::Break},        {"h2", TRole::Break},      {"h3", TRole::Break},
    {"h4", TRole::Break},        {"h5", TRole::Break},      {"h6", TRole::Break},
    {"script", TRole::Hidden},   {"style", TRole::Hidden},  {"head", TRole::Hidden},
    {"title", TRole::Hidden},
};

TRole RoleOf(const QString& Name) {
  for (const auto& Rule : kRoles)
    if (Name == QLatin1String(Rule.Name)) return Rule.Role;
  return TRole::Dropped;
}

bool IsAsciiLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsNameChar(QChar C) { return IsAsciiLetter(C) || (C >= u'0' && C <= u'9'); }

bool IsWebAddress(const QString& Href) {
  const QString Address = Href.trimmed();
  return Address.startsWith(u"http://", Qt::CaseInsensitive) || Address.startsWith(u"https://", Qt::CaseInsensitive);
}

struct TTag {
  QString Name;  // lower case
  TRole Role = TRole::Dropped;
  bool Closing = false;
  QString Href;
};

// Reads the tag whose name starts at At (just after "<" or "</"), attributes and all; answers
// where the text after its ">" starts, or -1 when the description ends inside it.
qsizetype ReadTag(const QString& Html, qsizetype At, TTag& Tag) {
  const qsizetype N = Html.size();
  qsizetype I = At;
  while (I < N && IsNameChar(Html[I])) ++I;
  Tag.Name = Html.mid(At, I - At).toLower();
  Tag.Role = RoleOf(Tag.Name);
  while (I < N) {
    const QChar C = Html[I];
    if (C == u'>') return I + 1;
    if (C.isSpace() || C == u'/') {
      ++I;
      continue;
    }
    const qsizetype NameStart = I;
    while (I < N && !Html[I].isSpace() && Html[I] != u'=' && Html[I] != u'>' && Html[I] != u'/') ++I;
    const bool IsHref = QStringView(Html).mid(NameStart, I - NameStart).compare(u"href", Qt::CaseInsensitive) == 0;
    while (I < N && Html[I].isSpace()) ++I;
    if (I >= N || Html[I] != u'=') continue;
    ++I;
    while (I < N && Html[I].isSpace()) ++I;
    qsizetype ValueStart = I;
    qsizetype ValueEnd = I;
    if (I < N && (Html[I] == u'"' || Html[I] == u'\'')) {
      ValueEnd = Html.indexOf(Html[I], I + 1);
      if (ValueEnd < 0) return -1;
      ++ValueStart;
      I = ValueEnd + 1;
    } else {
      while (I < N && !Html[I].isSpace() && Html[I] != u'>') ++I;
      ValueEnd = I;
    }
    if (IsHref) Tag.Href = Html.mid(ValueStart, ValueEnd - ValueStart);
  }
  return -1;
}

// Where the text after the end of what opens at At ("<!--", "<!", "<?") starts.
qsizetype SkipDeclaration(const QString& Html, qsizetype At) {
  if (QStringView(Html).mid(At).startsWith(u"<!--")) {
    const qsizetype End = Html.indexOf(u"-->", At + 4);
    return End < 0 ? Html.size() : End + 3;
  }
  const qsizetype End = Html.indexOf(u'>', At);
  return End < 0 ? Html.size() : End + 1;
}

// Where the text after the end tag of the hidden element Name starts, looking from At.
qsizetype SkipHidden(const QString& Html, qsizetype At, const QString& Name) {
  const qsizetype End = Html.indexOf(QStringLiteral("</") + Name, At, Qt::CaseInsensitive);
  if (End < 0) return Html.size();
  const qsizetype Close = Html.indexOf(u'>', End);
  return Close < 0 ? Html.size() : Close + 1;
}

// The sanitised document as it is written: the elements still open, and the room left.
class TSafeHtmlWriter {
 public:
  bool Full() const { return Full_; }

  void Text(QStringView Text) {
    QString Escaped = Text.toString().replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
    if (Out_.size() + Escaped.size() > kMaxNewsHtmlLength) {
      Out_ += Escaped.left(kMaxNewsHtmlLength - Out_.size());
      Cut();
      return;
    }
    Out_ += Escaped;
    if (!Text.trimmed().isEmpty()) AtLineStart_ = false;
  }

  void Tag(const TTag& Tag) {
    switch (Tag.Role) {
      case TRole::Kept:
        if (Tag.Closing)
          Close(Tag.Name);
        else
          Open(Tag);
        break;
      case TRole::Void:
        WriteLine(QStringLiteral("<br>"));
        break;
      case TRole::Space:
        Write(QStringLiteral(" "));
        break;
      case TRole::Break:
        if (!AtLineStart_) WriteLine(QStringLiteral("<br>"));
        break;
      case TRole::Hidden:
      case TRole::Dropped:
        break;
    }
  }

  QString Finish() {
    while (!Open_.isEmpty()) WriteEnd(Open_.takeLast());
    return Out_;
  }

 private:
  static bool IsBlock(const QString& Name) { return Name == u"p" || Name == u"ul" || Name == u"ol" || Name == u"li"; }

  void Open(const TTag& Tag) {
    // Too deep, even a paragraph or a list item is dropped rather than ending one still open:
    // thousands of nested lists would otherwise be thousands of empty items.
    if (Open_.size() >= kMaxNewsNesting) return;
    // A paragraph or a list item ends the one still open, as in HTML; unended ones do not nest.
    if (Tag.Name == u"p" || Tag.Name == u"li") CloseImplied(Tag.Name);
    QString Markup = QStringLiteral("<") + Tag.Name + QStringLiteral(">");
    if (Tag.Name == u"a") {
      if (!IsWebAddress(Tag.Href)) return;
      QString Href = Tag.Href.trimmed();
      Href.replace(u'"', QStringLiteral("&quot;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
      Markup = QStringLiteral("<a href=\"") + Href + QStringLiteral("\">");
    }
    if (IsBlock(Tag.Name) ? WriteLine(Markup) : Write(Markup)) Open_.append(Tag.Name);
  }

  void Close(const QString& Name) {
    const qsizetype At = Open_.lastIndexOf(Name);
    if (At < 0) return;
    while (Open_.size() > At) WriteEnd(Open_.takeLast());
  }

  // An open paragraph or list item of the same name, unless a list opened inside it.
  void CloseImplied(const QString& Name) {
    for (qsizetype At = Open_.size() - 1; At >= 0; --At) {
      if (Open_[At] == Name) {
        Close(Name);
        return;
      }
      if (Open_[At] == u"ul" || Open_[At] == u"ol") return;
    }
  }

  // End tags are always written, so that what is open is closed even in a cut document.
  void WriteEnd(const QString& Name) {
    Out_ += QStringLiteral("</") + Name + QStringLiteral(">");
    if (IsBlock(Name)) AtLineStart_ = true;
  }

  bool Write(const QString& Markup) {
    if (Out_.size() + Markup.size() > kMaxNewsHtmlLength) {
      Cut();
      return false;
    }
    Out_ += Markup;
    return true;
  }

  // The layout's cost grows with the lines as much as with the characters.
  bool WriteLine(const QString& Markup) {
    if (++Lines_ > kMaxNewsLines) {
      Cut();
      return false;
    }
    AtLineStart_ = true;
    return Write(Markup);
  }

  void Cut() {
    Out_ += u'…';
    Full_ = true;
  }

  QString Out_;
  QStringList Open_;
  int Lines_ = 0;
  bool AtLineStart_ = true;
  bool Full_ = false;
};

}  // namespace

QString SafeNewsHtml(const QString& Html) {
  TSafeHtmlWriter Writer;
  qsizetype I = 0;
  while (I < Html.size() && !Writer.Full()) {
    const qsizetype Lt = Html.indexOf(u'<', I);
    const qsizetype TextEnd = Lt < 0 ? Html.size() : Lt;
    if (TextEnd > I) Writer.Text(QStringView(Html).mid(I, TextEnd - I));
    if (Lt < 0 || Writer.Full()) break;
    const QChar Next = Lt + 1 < Html.size() ? Html[Lt + 1] : QChar();
    const bool Closing = Next == u'/' && Lt + 2 < Html.size() && IsAsciiLetter(Html[Lt + 2]);
    if (Next == u'!' || Next == u'?') {
      I = SkipDeclaration(Html, Lt);
    } else if (IsAsciiLetter(Next) || Closing) {
      TTag Tag;
      Tag.Closing = Closing;
      I = ReadTag(Html, Lt + (Closing ? 2 : 1), Tag);
      if (I < 0) break;
      Writer.Tag(Tag);
      if (!Tag.Closing && Tag.Role == TRole::Hidden) I = SkipHidden(Html, I, Tag.Name);
    } else {
      Writer.Text(u"<");
      I = Lt + 1;
    }
  }
  return Writer.Finish();
}
