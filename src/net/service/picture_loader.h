#pragma once
// The one loader of the pictures the views show: banners, news thumbnails and the pictures of a
// news or help article, avatars and stored files shown as pictures. Every picture goes over a file
// client of its own, so it has that transport's limits and checks (its time-outs, its redirect rules,
// the access token only for the platform's own origin and never one that holds a line break) over
// connections of its own: pictures never hold the connections the file client opens to an origin,
// and a file of that origin starts at once whatever its pictures do. A picture
// is at most maxBytes() long (a longer reply is stopped as it arrives) and is decoded off the
// user-interface thread, at the size its view shows (see PictureTarget; a picture above
// picturedecode::kMaxPixels is refused). Pictures are kept in the on-disk cache of the application's
// cache directory, at most kCacheBytes of disk (each file counted by the blocks it takes) and
// kCacheEntries files in all, whoever wrote them, and no file above maxBytes(); only a picture that
// decodes is kept, or the bytes of a picture format that landed after every view that asked had gone
// (see below). A store read that fails for a reason of the process (no descriptor to spare)
// keeps the entry; the store is counted and trimmed without holding up a read. A picture is
// downloaded once per address, and no reply waits behind one. At most six downloads of one origin
// are handed to the transport at once (as many as it connects there), the rest waiting in turn, so a
// request's time-outs never run while it waits behind the loader's own. A download that receives
// nothing for 15 s (no connection, no byte of its reply), or less than 16 KiB in each 15 s once its
// reply has begun, ends, so an origin that never answers, or sends a byte now and then, holds a slot
// that long at most; and one that has its slot for five minutes in all ends then, however it paces,
// its slot going to the origin's next picture. One that no view has wanted for a quarter of a second
// (see Interest) ends, or leaves the queue, and frees its slot: a view replaced meanwhile by a new one
// of the same address (an article laid out anew) takes the download over. A download that ends for
// silence, slowness or its whole time fails its loads (their views show their error picture) and is
// not asked again until a view asks. What arrived of a download cut short (let go, out of time, its
// connection closed) is kept where its origin offers ranges of that picture (Accept-Ranges: bytes, with
// a strong entity tag or a date; at most 64 MiB of such bytes in all, the most recent kept), and the
// next download of the address asks for the rest alone (Range, with If-Range: a changed picture comes
// whole); where the origin offers none, it starts from the first byte.
//
// No picture waits behind another of a different kind, and a lane follows what a decode was
// measured to cost, never what a header or a length predicts:
//   - the store is read on a lane of its own that decodes nothing, and the folder's listing (a
//     store an earlier run let grow) is made beside it, so a stored picture never waits for either;
//   - a picture is first decoded on the quick lane within a small share of a decode's budget (a
//     stored one ahead of downloaded ones, the one asked last first: what the user looks at now,
//     though one that has waited two seconds takes every other turn; what no view wants any more
//     is dropped at once); one that passes that share is stopped and
//     decoded again, in turn, on the costly lane within the full budget. A download too long to
//     decode quickly goes to the costly lane at once, and so do bytes known this run to pass the
//     share at that target (a stored one skips the quick lane; a downloaded one is not decoded
//     there);
//   - while a picture waits for the costly lane its bytes wait in an unnamed file beside the store
//     (at most 256 MiB of them, and at most 256 pictures: each file holds a descriptor), or in memory
//     (at most 64 MiB) where no such file can be written (a full disk, a folder that cannot be
//     written); a picture past those bounds waits for room and is downloaded again. A download's
//     bytes reach the lanes in the pieces they arrived in, never copied on the user-interface
//     thread. Nothing named is left behind in the queue folder, and what an earlier run left there
//     is removed on first use.
// A picture refused for itself (past a cap, a kind of its format the client does not show) is
// remembered for the run, by its address and by its bytes, and is neither downloaded nor decoded
// again; broken bytes (which may be an error page behind a picture's first bytes) by their bytes
// alone, so the address's next answer is decoded; one refused for its cost (its counted work, the
// same on any machine) is remembered by both for the target it was refused at, and one stopped by the
// decode's last-resort guard (which costs seconds of a core each time) for that target and the larger
// ones. The run keeps the most recently used few thousand of these (see
// picture_verdicts.h). A stored entry keeps its length and a hash of its bytes: one that is not
// whole, or no longer decodes, is removed and the picture downloaded again in the same showing. A load whose view has gone (see Interest) is not decoded, but
// bytes that landed are stored whichever view asked for them; the same picture asked for again while
// it waits joins the load under way, and an address is downloaded once for every size it is asked at
// while any of them waits.
#include <QCoroTask>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QObject;

#include "util/picture_decode.h"

class PictureLoader {
public:
    // One bound for a picture wherever it comes from: what the check of a picked picture accepts (a
    // 40-megapixel photo at a camera's finest quality) is shown when it comes back from the platform.
    static constexpr qint64 kDefaultMaxBytes = picturedecode::kMaxBytes;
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
    // What a load came to: the picture, or why there is none. Nothing of a failure is printed or
    // toasted (a view shows its error picture); a caller that tells the user reads it here.
    struct Loaded {
        enum class Failure {
            none,      // shown
            noAddress, // an empty source, or an address that is not http or https
            dropped,   // no view wanted it any more
            download,  // the transport's error, in `reason`
            refused,   // the decoder's verdict, in `refusal`
        };
        QImage image;
        Failure failure = Failure::none;
        picturedecode::Refusal refusal = picturedecode::Refusal::none;
        QString reason;
    };
    static QCoro::Task<Loaded> loadResult(QString source, PictureTarget target = {});
    static QCoro::Task<Loaded> loadResult(QString source, PictureTarget target, std::weak_ptr<const void> interest);
    // The same for an address already resolved; only http and https addresses are fetched.
    static QCoro::Task<QImage> loadAddress(QUrl address, PictureTarget target = {});
    static QCoro::Task<QImage> loadAddress(QUrl address, PictureTarget target, std::weak_ptr<const void> interest);

    // A picture the user opened or picked (a file's preview or its print, the sign-in picture code, a
    // photo of this computer), decoded on the picture worker of the view: never on the calling
    // thread, never behind the pictures of a page nor the costly lane. A null image as picturedecode
    // gives it. A view shows only the newest picture it asked for: given the asking `view`, a decode
    // still waiting when that view asks again, or once the view is gone, is dropped unrun (it yields
    // a null image). Without a view every request is decoded, in turn.
    static QCoro::Task<QImage> decodeForView(QByteArray bytes, PictureTarget target, const QObject *view = nullptr);
    static QCoro::Task<QImage> decodeFileForView(QString path, PictureTarget target, const QObject *view = nullptr);
    // The same with the reason when the picture is not shown (a dropped request: refused, for no
    // reason of its own).
    static QCoro::Task<picturedecode::Result> decodeResultForView(QByteArray bytes, PictureTarget target,
                                                                  const QObject *view = nullptr);

    static qint64 maxBytes();
    static void setMaxBytes(qint64 bytes); // tests lower it; 0 or less restores the default

    // The disk the cache's entries take, as its index counts it (brought up to the folder first;
    // for diagnostics, off the user-interface thread: it waits for the store).
    static qint64 storeDiskBytes();
    // The bytes of downloaded pictures waiting for the costly lane (as files or in memory).
    static qint64 queuedBytes();
};
