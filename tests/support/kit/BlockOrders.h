#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <random>

// Register blocks as replies bring them, and orders they may come in.
struct RegisterBlock {
    uint16_t start;
    QList<uint16_t> words;
};

// The blocks reversed, then `shuffled` orders drawn from random.
inline QList<QList<RegisterBlock>> OtherOrders(const QList<RegisterBlock>& blocks, std::mt19937& random, int shuffled)
{
    QList<QList<RegisterBlock>> orders = {QList<RegisterBlock>(blocks.rbegin(), blocks.rend())};
    for (int k = 0; k < shuffled; ++k) {
        orders << blocks;
        std::shuffle(orders.last().begin(), orders.last().end(), random);
    }
    return orders;
}

// The blocks' start addresses in the order they come ("1100 11c2 ..").
inline QString OrderText(const QList<RegisterBlock>& order)
{
    QStringList starts;
    for (const RegisterBlock& block : order)
        starts << QString::number(block.start, 16);
    return starts.join(u' ');
}
