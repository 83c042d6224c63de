#pragma once

#include <QString>

#include <functional>

// The diagnostic output: single lines on the console (standard error), never shown in the
// window. Tests may capture the lines with setSink.
class Diagnostics {
public:
    static void line(const QString& text);

    using Sink = std::function<void(const QString&)>;
    // Replaces where lines go; an empty sink restores standard error. Returns the old sink.
    static Sink setSink(Sink sink);
};
