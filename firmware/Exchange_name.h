#pragma once

#include <QByteArray>
#include <QString>

class ListaUrzadzen;

// How the update knows an exchange by its name.
//
// The key is the name as the device list keeps it, decoded: an exchange pads
// its name with blanks to full length, and the key keeps them. The chosen
// exchange is found again by its whole key, case and blanks included; an
// exchange whose name differs only by letter case or a blank is another one.
// A person reads and types the shown name: the key without the blanks and
// control characters around it.

// The key of a list name.
QString ExchangeKey(const QByteArray& listName);
// The name as a person reads and types it.
QString ShownExchangeName(const QByteArray& listName);
QString ShownExchangeName(const QString& key);

// The one matching rule: the list name is the exchange with this key.
bool IsExchange(const QByteArray& listName, const QString& key);

// The first row of the list (in its order) that is the exchange with this
// key, or -1.
int FindExchangeRow(const ListaUrzadzen& list, const QString& key);

// The exchange a person chose, taken from its row before any question: the
// list keeps moving while a message box is open, so what the answer acts on
// is found again by these, never by the row number asked about.
struct ChosenExchange final
{
    QString key;
    QString ip;
    QByteArray mac;
    int interfaceIndex = 0;  // the PC's interface its answer came in on (0: unknown)

    bool IsValid() const { return !key.isEmpty(); }
    // "CENTRALA A" as a person reads it.
    QString Shown() const { return ShownExchangeName(key); }
};

// The exchange of row `row` (which must exist).
ChosenExchange ExchangeAt(const ListaUrzadzen& list, int row);

// Where the chosen exchange is now: its row (same key and MAC), or -1.
int FindChosenRow(const ListaUrzadzen& list, const ChosenExchange& chosen);

// What became of a chosen exchange while the person was asked.
enum class ChosenCheck { Same, Gone, Moved };
ChosenCheck CheckChosen(const ListaUrzadzen& list, const ChosenExchange& chosen, int* row = nullptr);
