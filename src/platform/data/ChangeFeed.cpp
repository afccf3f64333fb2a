#include "platform/data/ChangeFeed.h"

#include <QPointer>

namespace mv {

ChangeFeed::ChangeFeed(Database &database, QObject *parent) : QObject(parent), db_(&database) {
    timer_.setSingleShot(true);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &ChangeFeed::applyPending);
}

ChangeFeed::~ChangeFeed() {
    stopListening();
}

void ChangeFeed::follow(DataSet &dataSet, const QString &keyField) {
    auto f = std::make_unique<Followed>();
    f->dataSet = &dataSet;
    f->keyField = keyField;
    f->source = std::make_unique<DataSource>(&dataSet);
    // Keys held back by an edit are applied once the data set browses again.
    connect(f->source.get(), &DataSource::stateChanged, this, [this, ds = &dataSet] {
        if (ds->state() != DataSetState::Browse)
            return;
        for (const auto &followed : followed_) {
            if (followed->dataSet == ds && (followed->full || !followed->keys.empty()))
                schedule();
        }
    });
    followed_.push_back(std::move(f));
}

bool ChangeFeed::start() {
    std::vector<FollowedTable> tables;
    for (const auto &f : followed_) {
        if (!f->dataSet->tableName().isEmpty())
            tables.push_back({f->dataSet->tableName(), f->keyField});
    }
    if (tables.empty() || !db_->followChanges(tables))
        return false;
    listen();
    return true;
}

void ChangeFeed::listen() {
    stopListening();
    const qintptr socket = db_->changeSocket();
    if (socket < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        if (receive())
            schedule();
    });
    // Announcements that came in with the answer to a statement sit in the
    // client library already: the socket will not show them.
    db_->setChangesWaitingHandler([this] { schedule(); });
}

void ChangeFeed::stopListening() {
    if (db_ != nullptr)
        db_->setChangesWaitingHandler({});
    notifier_.reset();
}

void ChangeFeed::reattach(Database *database) {
    if (database != nullptr && database != db_) {
        notifier_.reset(); // the old connection may be gone already
        db_ = database;
    } else {
        stopListening();
    }
    if (!start())
        return;
    // Whatever was written meanwhile went unannounced.
    for (const auto &f : followed_) {
        f->keys.clear();
        f->known.clear();
        f->full = true;
    }
    applyPending();
}

void ChangeFeed::resume() {
    stopListening();
    timer_.stop();
    for (const auto &f : followed_) {
        f->keys.clear();
        f->known.clear();
        // One still being edited was passed over; it is read once it browses.
        f->full = f->dataSet->isEditing();
    }
    start();
}

void ChangeFeed::schedule() {
    if (!timer_.isActive())
        timer_.start();
}

void ChangeFeed::gather() {
    for (const ChangeNotice &notice : db_->takeChanges()) {
        for (const auto &f : followed_) {
            if (f->dataSet->tableName().compare(notice.table, Qt::CaseInsensitive) != 0)
                continue;
            if (notice.key.isEmpty()) {
                f->full = true;
            } else if (!f->full && !f->known.contains(notice.key)) {
                f->known.insert(notice.key);
                f->keys.emplace_back(notice.key);
                if (static_cast<int>(f->keys.size()) > batchLimit_)
                    f->full = true;
            }
            if (f->full) {
                f->keys.clear();
                f->known.clear();
            }
        }
    }
}

bool ChangeFeed::receive() {
    if (!notifier_)
        return false;
    try {
        gather();
        return true;
    } catch (const DatabaseError &) {
        stopListening();
        timer_.stop();
        Q_EMIT connectionBroken();
        return false;
    }
}

void ChangeFeed::applyPending() {
    if (!receive())
        return;
    QPointer<ChangeFeed> alive(this);
    for (const auto &f : followed_) {
        apply(*f);
        if (!alive || !notifier_)
            return;
    }
}

void ChangeFeed::apply(Followed &f) {
    DataSet &ds = *f.dataSet;
    if (!f.full && f.keys.empty())
        return;
    if (!ds.isActive()) {
        f.keys.clear();
        f.known.clear();
        f.full = false;
        return;
    }
    try {
        if (f.full) {
            // A refresh posts or cancels an edit: wait until it is over.
            if (ds.state() != DataSetState::Browse)
                return;
            f.full = false;
            ++batches_;
            ++fullRefreshes_;
            ds.refresh();
            Q_EMIT applied(&ds, 0, true);
            return;
        }
        std::vector<Value> keys = std::move(f.keys);
        f.keys.clear();
        f.known.clear();
        ++batches_;
        const int count = static_cast<int>(keys.size());
        // The row being edited comes back, to be read after its edit.
        for (Value &held : ds.refreshRows(f.keyField, keys)) {
            f.known.insert(held.toString());
            f.keys.push_back(std::move(held));
        }
        Q_EMIT applied(&ds, count, false);
    } catch (const Error &) {
        // Read it whole with the next announcement; a broken connection
        // shows here.
        f.keys.clear();
        f.known.clear();
        f.full = true;
        receive();
    }
}

} // namespace mv
