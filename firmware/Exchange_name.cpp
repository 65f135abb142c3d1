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
