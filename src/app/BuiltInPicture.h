#pragma once

#include <QPixmap>
#include <QString>

// The PNG pictures shipped inside the program (":/assets/images/..."). They are read as PNG
// and nothing else: left to guess a file's format, Qt's image reader loads and asks every
// image plugin (and libjpeg with them) before it settles on its own PNG reader, which the
// login screen paid for before its first paint.
class BuiltInPicture {
public:
    // The picture, or a null pixmap when the resource is missing or not a PNG.
    static QPixmap load(const QString& resource);
};
