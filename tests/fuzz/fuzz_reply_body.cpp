// Reply bodies as the API clients read them: the charset rule, the JSON reader and the
// refusal message. Input: the Content-Type header, a line feed, then the body (no line feed:
// all body, no header).
#include "FuzzCheck.h"

#include "core/Failure.h"
#include "core/JsonReader.h"
#include "net/ReplyBody.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);

    // The charset rule: Latin-1 never fails and maps byte to character; UTF-8 and US-ASCII
    // are strict and hand the bytes on unchanged when they are valid.
    const ReplyBody::Charset charset = ReplyBody::charsetOf(contentType);
    std::optional<QByteArray> utf8;
    try {
        utf8 = ReplyBody::toUtf8(body, contentType);
    } catch (const Failure& failure) {
        FUZZ_CHECK(charset != ReplyBody::Charset::Latin1);
        FUZZ_CHECK(!failure.text().isEmpty());
    }
    const QString lenient = ReplyBody::toTextLenient(body, contentType);
    switch (charset) {
        case ReplyBody::Charset::Latin1:
            FUZZ_CHECK(utf8.has_value());
            FUZZ_CHECK(QString::fromUtf8(*utf8) == QString::fromLatin1(body));
            FUZZ_CHECK(lenient == QString::fromLatin1(body));
            break;
        case ReplyBody::Charset::Ascii:
            FUZZ_CHECK(utf8.has_value() == std::all_of(body.begin(), body.end(), [](char c) {
                           return static_cast<unsigned char>(c) < 128;
                       }));
            [[fallthrough]];
        case ReplyBody::Charset::Utf8:
            if (utf8) {
                FUZZ_CHECK(*utf8 == body);
                FUZZ_CHECK(ReplyBody::toText(body, contentType) == lenient);
            }
            break;
    }
    if (!utf8) {
        return 0;
    }

    // The JSON reader and the refusal message, as a refused request reads its reply.
    JsonReader reader;
    try {
        const simdjson::dom::element root = reader.parse(*utf8);
        const QString message = JsonReader::refusalMessage(root, QStringLiteral("Erro desconhecido"));
        FUZZ_CHECK(root.type() == simdjson::dom::element_type::OBJECT);
        (void)message;
    } catch (const Failure& failure) {
        FUZZ_CHECK(!failure.text().isEmpty());
    }
    return 0;
}
