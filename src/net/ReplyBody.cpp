/*
 * Chooses a charset from the Content-Type header and converts a reply's bytes to match. Both
 * toUtf8 and toTextLenient branch on charsetOf, which looks up the name that charsetParameter
 * extracts. toText goes through toUtf8 and so shares its failures, while toTextLenient bypasses
 * those checks. No call depends on an earlier one.
 */
#include "net/ReplyBody.h"

#include "core/Failure.h"

#include <QList>

#include <simdjson.h>

namespace {

// Part 0 is the media type, so the search starts at 1, and the first charset parameter wins. For
// example, text/html; Charset="UTF-8" gives utf-8; without the parameter the result is empty.
QByteArray charsetParameter(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0) {
            continue;
        }
        if (part.left(eq).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray value = part.mid(eq + 1).trimmed();
        // A lone quote both starts and ends the value; the size check keeps it from counting as a
        // pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        return value.trimmed().toLower();
    }
    return {};
}

}  // namespace

ReplyBody::Charset ReplyBody::charsetOf(const QByteArray& contentType) {
    const QByteArray name = charsetParameter(contentType);
    if (name == "utf-8" || name == "utf8" || name == "csutf8") {
        return Charset::Utf8;
    }
    static const char* const asciiNames[] = {"us-ascii",      "ascii",          "iso-ir-6",
                                             "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991",
                                             "iso646-us",     "us",             "ibm367",
                                             "cp367",         "csascii"};
    for (const char* ascii : asciiNames) {
        if (name == ascii) {
            return Charset::Ascii;
        }
    }
    return Charset::Latin1;
}

void ReplyBody::requireUtf8(const QByteArray& utf8) {
    if (!simdjson::validate_utf8(utf8.constData(), static_cast<size_t>(utf8.size()))) {
        throw Failure(QStringLiteral("Falha ao decodificar a resposta como UTF-8: sequência de bytes inválida"));
    }
}

QByteArray ReplyBody::toUtf8(const QByteArray& body, const QByteArray& contentType) {
    switch (charsetOf(contentType)) {
    case Charset::Utf8:
        requireUtf8(body);
        return body;
    case Charset::Ascii:
        for (qsizetype i = 0; i < body.size(); ++i) {
            // Where char is signed, byte 0xE9 would compare as -23 and pass without the cast. The
            // reported position counts from 0.
            if (static_cast<unsigned char>(body[i]) > 127) {
                throw Failure(QStringLiteral("Falha ao decodificar a resposta como US-ASCII: "
                                             "byte acima de 127 na posição %1")
                                  .arg(i));
            }
        }
        return body;
    case Charset::Latin1:
        break;
    }
    // Bytes up to 127 are the same in ISO-8859-1 and UTF-8, so only a higher one forces a
    // conversion. It can lengthen the body: E9 becomes C3 A9.
    for (const char c : body) {
        if (static_cast<unsigned char>(c) > 127) {
            return QString::fromLatin1(body).toUtf8();
        }
    }
    return body;
}

QString ReplyBody::toText(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray utf8 = toUtf8(body, contentType);
    return QString::fromUtf8(utf8);
}

QString ReplyBody::toTextLenient(const QByteArray& body, const QByteArray& contentType) {
    switch (charsetOf(contentType)) {
    case Charset::Utf8:
    case Charset::Ascii:
        // A body labelled US-ASCII that holds C3 A9 shows as é here, whereas toText raises a
        // failure.
        return QString::fromUtf8(body);
    case Charset::Latin1:
        break;
    }
    return QString::fromLatin1(body);
}
