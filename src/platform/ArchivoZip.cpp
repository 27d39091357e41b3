/*
 * Builds an archive with a single entry through libzip: open, wrap the bytes as a source, add it,
 * set the compression, close. The closing step does the real writing, so a full disk may show only
 * there. Each failure passes through falla, which records the reason and removes the target. Any
 * earlier file at that path is deleted at the start, so a failure does not bring it back.
 */
#include "platform/ArchivoZip.h"

#include <QFile>

#include <zip.h>

namespace ArchivoZip {

bool ComprimirUno(const QString& rutaZip, const QString& nombreInterno, const QByteArray& contenido, QString* error)
{
    auto falla = [&](const QString& motivo) {
        if (error) *error = motivo;
        QFile::remove(rutaZip);
        return false;
    };
    QFile::remove(rutaZip);
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(rutaZip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!z) {
        // There is no archive handle to ask for the reason here, so the text is made from the code
        // zip_open gave.
        zip_error_t e;
        zip_error_init_with_code(&e, codigo);
        const QString motivo = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return falla(QStringLiteral("No se pudo crear ") + rutaZip + QStringLiteral(": ") + motivo);
    }
    // libzip reads the buffer when the archive is closed: it must live until then
    zip_source_t* fuente = zip_source_buffer(z, contenido.constData(), zip_uint64_t(contenido.size()), 0);
    const QByteArray nombre = nombreInterno.toUtf8();
    const zip_int64_t indice = fuente ? zip_file_add(z, nombre.constData(), fuente, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (indice < 0) {
        // A successful add hands the source over to the archive; after a failed one it is still
        // ours to free.
        if (fuente) zip_source_free(fuente);
        const QString motivo = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return falla(QStringLiteral("No se pudo agregar ") + nombreInterno + QStringLiteral(" a ") + rutaZip + QStringLiteral(": ") + motivo);
    }
    if (zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_DEFLATE, 9) < 0) {
        const QString motivo = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        return falla(QStringLiteral("No se pudo comprimir ") + nombreInterno + QStringLiteral(": ") + motivo);
    }
    if (zip_close(z) < 0) {
        const QString motivo = QString::fromUtf8(zip_strerror(z));
        // A failed close leaves the handle allocated, so it must be discarded. The message is
        // copied first because it belongs to the handle.
        zip_discard(z);
        return falla(QStringLiteral("No se pudo escribir ") + rutaZip + QStringLiteral(": ") + motivo);
    }
    return true;
}

} // namespace ArchivoZip
