#pragma once
// The on-disk store of downloaded pictures: one file a picture, named by a hash of its address, in a
// folder of the image cache directory. An entry is measured before it is read, so a file that passes
// the cap (or is no plain file) is dropped unread; entries are stored as they arrived, never
// compressed, so reading one costs what it is long. Each keeps the length and hash of its bytes, and
// one that is not whole is dropped (its picture is downloaded again). The least recently used entries go when the
// whole passes PictureLoader::kCacheBytes or kCacheEntries, whoever wrote them (another client of the
// same user shares the folder). Only a picture that decoded is stored, or bytes of a picture format
// that landed after their views had gone (an entry that does not decode is removed when it is read).
// Used on the picture lanes, never on the user-interface thread.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace picturestore {

// The store's folder.
QString folder();
// The name of the entry of a picture's address.
QString entryName(const QUrl &address);

// A stored entry as found: missing, read (at most `readUpToBytes` long), or longer than that and left
// for the lane that decodes it to read.
struct Look {
    enum Kind { missing, read, longer } kind = missing;
    QByteArray bytes;
    QByteArray hash; // of the bytes read (pictureverdicts::contentHash), checked against the entry's own
};
Look look(const QString &name, qint64 readUpToBytes);
// Stores the bytes of a picture (and their hash, pictureverdicts::contentHash), whole or not at all,
// and trims the store to its bounds.
void keep(const QString &name, const QByteArray &bytes, const QByteArray &hash);
void remove(const QString &name);
// What an earlier version cached in the image cache directory in another form goes unread.
void dropOtherForms();
// The disk the entries take, as the index counts it (brought up to the folder first; it waits for
// a listing under way).
qint64 diskBytes();

} // namespace picturestore
