#pragma once
// The one loader of the pictures the views show: banners, news thumbnails and the pictures of a
// news or help article, avatars and stored files shown as pictures. Every picture goes over the
// file client, so it has that transport's limits and checks: its time-outs, its redirect rules, the
// access token only for the platform's own origin and never one that holds a line break. A picture
// is at most maxBytes() long (a longer reply is stopped as it arrives) and is decoded off the
// user-interface thread, at the size its view shows (see PictureTarget; a picture above
// picturedecode::kMaxPixels is refused). Pictures are kept in the on-disk cache of the application's
// cache directory, at most kCacheBytes of disk (each file counted by the blocks it takes) and
// kCacheEntries files in all, whoever wrote them, and no file above maxBytes(); only a picture that
// decodes is kept. A picture is downloaded once per address, and no reply waits behind one.
//
// No picture waits behind another of a different kind: the store is read, and a small picture
// (by its header, at most a megapixel) decoded, on the quick picture lane, so a stored avatar or
// banner is shown at once however many large pictures wait; large pictures decode in turn on the
// costly lane, and while they wait their bytes wait as files beside the store, not in memory (at
// most 256 MiB of them: a picture past that is downloaded again once there is room). A load whose view has gone (see Interest) is not decoded, and the same
// picture asked for again while it waits joins the load under way.
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

#include "util/picture_decode.h"

class PictureLoader {
public:
    static constexpr qint64 kDefaultMaxBytes = 20LL * 1024 * 1024;
    static constexpr qint64 kCacheBytes = 100LL * 1024 * 1024;
    // Past this many files a store of small pictures would hold more of the disk in its folder than
    // its pictures count; 10000 news thumbnails of 10 KB fill the bytes first.
    static constexpr qsizetype kCacheEntries = 10000;

    // The address of a picture source: an address beginning with "http" as it is (relative parts
    // resolved against the platform's base address); any other text is a stored file's id, replaced
    // by the file service's preview address. An empty source has no address (an invalid QUrl), and
    // nothing is asked for it.
    static QUrl addressFor(const QString &source);
    // Whether the access token goes with a request to `address`: only to the platform's own origin
    // (scheme, host and port of its base address).
    static bool sendsToken(const QUrl &address);

    // The picture of a source (see addressFor); a null image when there is none to fetch, the fetch
    // fails, the picture is longer than maxBytes(), its bytes are no picture or it is refused for its
    // size. Decoded for `target` (by default at its own size).
    static QCoro::Task<QImage> load(QString source, PictureTarget target = {});
    // What a view holds while it still shows its pictures. A load made with a view's interest is
    // dropped, and yields a null image, once every copy of the interest is gone (the view closed or
    // scrolled the picture away), before its picture is decoded. One per view; copies are cheap.
    using Interest = std::shared_ptr<const void>;
    static Interest newInterest();
    static QCoro::Task<QImage> load(QString source, PictureTarget target, std::weak_ptr<const void> interest);
    // The same for an address already resolved; only http and https addresses are fetched.
    static QCoro::Task<QImage> loadAddress(QUrl address, PictureTarget target = {});
    static QCoro::Task<QImage> loadAddress(QUrl address, PictureTarget target, std::weak_ptr<const void> interest);

    // A picture the user opened or picked (a file's preview or its print, the sign-in picture code, a
    // photo of this computer), decoded on the picture worker of the view: never on the calling
    // thread, and never behind the pictures of a page. A null image as picturedecode gives it.
    static QCoro::Task<QImage> decodeForView(QByteArray bytes, PictureTarget target);
    static QCoro::Task<QImage> decodeFileForView(QString path, PictureTarget target);

    static qint64 maxBytes();
    static void setMaxBytes(qint64 bytes); // tests lower it; 0 or less restores the default

    // The disk the cache's entries take, as its index counts it (brought up to the folder first;
    // for diagnostics, off the user-interface thread: it waits for the store).
    static qint64 storeDiskBytes();
    // The bytes of downloaded pictures waiting for the costly lane (as files).
    static qint64 queuedBytes();
    // Tests lower the bound of those bytes (0 restores it).
    static void setQueueBoundForTesting(qint64 bytes);
    // How many pictures were decoded so far (tests count the decodes a load caused).
    static int decodesForTesting();
    // Tests lower the cache's bounds (0 restores each), and count how often its folder was listed.
    static void setStoreBoundsForTesting(qint64 bytes, qsizetype entries);
    static int storeListingsForTesting();
};
