#pragma once

#include <QByteArray>
#include <QString>

// Decoding of reply bodies by the charset parameter of the reply's Content-Type:
// UTF-8 and US-ASCII are decoded strictly, everything else (ISO-8859-1, an unknown name,
// no charset, no Content-Type at all) as ISO-8859-1.
class ReplyBody {
public:
    enum class Charset { Utf8, Ascii, Latin1 };

    static Charset charsetOf(const QByteArray& contentType);

    // The body as UTF-8 bytes ready for the JSON reader; raises the decoder's failure
    // when the bytes are not valid in their charset.
    static QByteArray toUtf8(const QByteArray& body, const QByteArray& contentType);

    // Raises the UTF-8 decoder's failure when `utf8` is not valid UTF-8.
    static void requireUtf8(const QByteArray& utf8);

    // The body as text, strictly decoded (same rule and failures as toUtf8).
    static QString toText(const QByteArray& body, const QByteArray& contentType);

    // The body as text for display only: malformed bytes become U+FFFD instead of failing.
    static QString toTextLenient(const QByteArray& body, const QByteArray& contentType);
};
