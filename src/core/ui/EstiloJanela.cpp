/*
 * Shared window helpers: conversion of blue-green-red numbers to colors, the screen under the
 * cursor, and centering.
 */
#include "EstiloJanela.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace EstiloJanela {

QColor corWindows(quint32 valor) {
    // The low byte is red, then green, then blue; for example, 0x00FF8040 gives red 64, green 128
    // and blue 255.
    return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
}

namespace {
QScreen* telaAtual() {
    QScreen* tela = QGuiApplication::screenAt(QCursor::pos());
    // screenAt returns null when the cursor is over no screen, and then the primary screen is
    // used.
    return tela ? tela : QGuiApplication::primaryScreen();
}
} // namespace

QRect areaTela() {
    QScreen* tela = telaAtual();
    // With no screen at all, a fixed 1024x768 area is used.
    return tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect geometriaTela() {
    QScreen* tela = telaAtual();
    return tela ? tela->geometry() : QRect(0, 0, 1024, 768);
}

void centralizar(QWidget* janela) {
    const QRect area = areaTela();
    const QSize tam = janela->frameGeometry().size().expandedTo(janela->size());
    janela->move(area.left() + (area.width() - tam.width()) / 2,
                 area.top() + (area.height() - tam.height()) / 2);
}

void ajustarBotao(QPushButton* botao, int larguraMinima) {
    botao->setMinimumWidth(larguraMinima);
    botao->setMinimumHeight(30);
}

} // namespace EstiloJanela
