#include "workbook/WorkbookZip.h"

#include "workbook/WorkbookCells.h"

#include <zip.h>

namespace {
QString ZipErrorText(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}
}

WorkbookZip::~WorkbookZip()
{
    if (m_zip) zip_discard(m_zip);
}

bool WorkbookZip::open(const QByteArray &data, QString *error)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *source = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &err);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &err);
        if (!m_zip) zip_source_free(source);
    }
    if (!m_zip) {
        const int code = zip_error_code_zip(&err);
        SetError(error, code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS
                            ? QStringLiteral("文件已损坏或不完整（不是有效的 ZIP 包）")
                            : QStringLiteral("无法打开 ZIP 包：%1").arg(ZipErrorText(code)));
    }
    zip_error_fini(&err);
    return m_zip != nullptr;
}

qint64 WorkbookZip::find(const QString &name) const
{
    if (!m_zip) return -1;
    QString wanted = name;
    wanted.replace(u'\\', u'/');
    while (wanted.startsWith(u'/')) wanted.remove(0, 1);
    const zip_int64_t exact = zip_name_locate(m_zip, wanted.toUtf8().constData(), 0);
    if (exact >= 0) return exact;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        QString entry = QString::fromUtf8(zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        entry.replace(u'\\', u'/');
        while (entry.startsWith(u'/')) entry.remove(0, 1);
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool WorkbookZip::contains(const QString &name) const
{
    return find(name) >= 0;
}

qint64 WorkbookZip::checkedIndex(const QString &name, quint64 *size, QString *error) const
{
    const qint64 index = find(name);
    if (index < 0) {
        SetError(error, QStringLiteral("缺少部件 %1").arg(name));
        return -1;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        SetError(error, QStringLiteral("部件 %1 已损坏").arg(name));
        return -1;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        SetError(error, EncryptedWorkbookMessage());
        return -1;
    }
    // The size the package declares refuses a large part before anything
    // is decompressed; the stream holds a part that lies about it to the limit.
    if (st.size > zip_uint64_t(ActiveWorkbookLimits().maxPartBytes)) {
        SetError(error, PartTooLargeMessage(name));
        return -1;
    }
    *size = st.size;
    return index;
}

std::optional<QByteArray> WorkbookZip::read(const QString &name, QString *error) const
{
    quint64 size = 0;
    const qint64 index = checkedIndex(name, &size, error);
    if (index < 0) return std::nullopt;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        SetError(error, QStringLiteral("部件 %1 无法读取：%2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, bytes.data(), size);
    const int closed = zip_fclose(file);
    if (got != zip_int64_t(size) || closed != 0) {
        SetError(error, QStringLiteral("部件 %1 已损坏（解压失败）").arg(name));
        return std::nullopt;
    }
    return bytes;
}

std::unique_ptr<WorkbookPartStream> WorkbookZip::openPart(const QString &name, QString *error) const
{
    quint64 size = 0;
    const qint64 index = checkedIndex(name, &size, error);
    if (index < 0) return nullptr;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        SetError(error, QStringLiteral("部件 %1 无法读取：%2").arg(name, QString::fromUtf8(zip_strerror(m_zip))));
        return nullptr;
    }
    auto stream = std::make_unique<WorkbookPartStream>(file, name, ActiveWorkbookLimits().maxPartBytes);
    stream->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return stream;
}

WorkbookPartStream::WorkbookPartStream(zip_file *file, QString part, qint64 limit)
    : m_file(file), m_part(std::move(part)), m_limit(limit)
{
}

WorkbookPartStream::~WorkbookPartStream()
{
    zip_fclose(m_file);
}

QString WorkbookPartStream::problem() const
{
    if (m_tooLarge) return PartTooLargeMessage(m_part);
    if (m_damaged) return QStringLiteral("部件 %1 已损坏（解压失败）").arg(m_part);
    return QString();
}

qint64 WorkbookPartStream::readData(char *data, qint64 maxSize)
{
    if (m_damaged || m_tooLarge) return -1;
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(std::max<qint64>(0, maxSize)));
    if (got < 0) {
        m_damaged = true;
        return -1;
    }
    m_total += got;
    if (m_total > m_limit) {
        m_tooLarge = true;
        return -1;
    }
    return got;
}
