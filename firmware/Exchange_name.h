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
