#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/storage/Database.h"

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace mv {

// Keeps table objects in step with the writes other connections commit to
// their tables, on an engine that announces them (see
// Database::followChanges). Announcements are gathered for a short while
// and then applied together: each data set re-reads only the rows whose
// keys were announced, once per batch; a batch with more keys than the
// limit, or a change of a whole table, refreshes that data set in full.
// A row being edited is not touched; it is read again once its edit ends.
class ChangeFeed : public QObject {
    Q_OBJECT
public:
    explicit ChangeFeed(Database &database, QObject *parent = nullptr);
    ~ChangeFeed() override;

    // Follows `dataSet` (a table object) by its key field; before start().
    void follow(DataSet &dataSet, const QString &keyField);
    // Starts listening; false (and nothing follows) when the engine has no
    // changes of other connections to offer.
    bool start();
    bool isListening() const { return notifier_ != nullptr; }

    // How long announcements are gathered before being applied, and the
    // most keys of one data set re-read row by row in one batch.
    void setDelay(int milliseconds) { timer_.setInterval(milliseconds); }
    void setBatchLimit(int keys) { batchLimit_ = keys; }
    int batchLimit() const { return batchLimit_; }

    // Batches applied to data sets so far, and how many of them refreshed
    // a data set in full.
    std::uint64_t batches() const { return batches_; }
    std::uint64_t fullRefreshes() const { return fullRefreshes_; }

public Q_SLOTS:
    // After the connection was made anew: listens on it (on `database`, a
    // new connection object, which the feed uses from then on; or on the
    // same one when null) and refreshes every followed data set in full,
    // since announcements were missed meanwhile. The old connection object
    // is not touched, so it may already be gone.
    void reattach(mv::Database *database = nullptr);
    // After the same connection object was connected anew and its owner has
    // read the followed data sets again: listens on the new socket, and drops
    // what was gathered before, which that reading covered.
    void resume();
    // Applies what has arrived so far at once (the gathering timer calls it).
    void applyPending();

Q_SIGNALS:
    // The connection broke: nothing more arrives until reattach().
    void connectionBroken();
    // A batch was applied to `dataSet`: `keys` rows re-read, or the whole
    // data set when `full`.
    void applied(mv::DataSet *dataSet, int keys, bool full);

private:
    struct Followed {
        DataSet *dataSet;
        QString keyField;
        std::unique_ptr<DataSource> source; // to learn when an edit ends
        std::vector<Value> keys;            // announced, not yet applied
        QSet<QString> known;                // the same keys as text
        bool full = false;                  // the whole data set is due
    };

    void listen();
    void stopListening();
    void gather();   // takes the announcements waiting
    void schedule(); // starts the gathering timer when idle
    bool receive();  // gather(), reporting a broken connection; false then
    void apply(Followed &followed);

    Database *db_;
    std::vector<std::unique_ptr<Followed>> followed_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer timer_;
    int batchLimit_ = 200;
    std::uint64_t batches_ = 0;
    std::uint64_t fullRefreshes_ = 0;
};

} // namespace mv
