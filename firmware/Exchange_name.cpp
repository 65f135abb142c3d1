/*
 * Finds a listed exchange again by its decoded name and, once a person has chosen it, by its MAC
 * too. ExchangeAt takes a copy of the row, and CheckChosen later searches the list afresh and
 * compares the address. Trimming serves display only; matching uses the whole key.
 */
#include "Exchange_name.h"

#include "Discovery_reply.h"
#include "Lista_urzadzen.h"

namespace {

bool Around(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

} // namespace

QString ExchangeKey(const QByteArray& listName)
{
    return DecodeDeviceText(listName);
}

QString ShownExchangeName(const QString& key)
{
    qsizetype first = 0;
    qsizetype last = key.size();
    // For "  AB " first stops at 2 and last at 4, leaving "AB"; an all-blank key ends with first
    // == last and gives an empty text.
    while (first < last && Around(key[first]))
        ++first;
    while (last > first && Around(key[last - 1]))
        --last;
    return key.mid(first, last - first);
}

QString ShownExchangeName(const QByteArray& listName)
{
    return ShownExchangeName(ExchangeKey(listName));
}

bool IsExchange(const QByteArray& listName, const QString& key)
{
    // An empty key matches no row, not even one whose name is empty.
    return !key.isEmpty() && ExchangeKey(listName) == key;
}

int FindExchangeRow(const ListaUrzadzen& list, const QString& key)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (IsExchange(list.Name(i), key))
            return i;
    }
    return -1;
}

ChosenExchange ExchangeAt(const ListaUrzadzen& list, int row)
{
    return {ExchangeKey(list.Name(row)), list.Ip(row), list.Mac(row), list.InterfaceIndex(row)};
}

int FindChosenRow(const ListaUrzadzen& list, const ChosenExchange& chosen)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (IsExchange(list.Name(i), chosen.key) && ListaUrzadzen::SameMac(list.Mac(i), chosen.mac))
            return i;
    }
    return -1;
}

ChosenCheck CheckChosen(const ListaUrzadzen& list, const ChosenExchange& chosen, int* row)
{
    const int found = FindChosenRow(list, chosen);
    if (row != nullptr)
        *row = found;
    if (found < 0)
        return ChosenCheck::Gone;
    return list.Ip(found) == chosen.ip ? ChosenCheck::Same : ChosenCheck::Moved;
}
