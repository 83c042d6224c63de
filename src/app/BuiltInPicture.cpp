/*
 * Decodes a picture with the format fixed to PNG, without probing its contents.
 */
#include "app/BuiltInPicture.h"

#include <QImage>
#include <QImageReader>

QPixmap BuiltInPicture::load(const QString& resource) {
    QImageReader reader(resource, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
