#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

// Espera numa condição com a trava segura, como QWaitCondition::wait. A diferença só
// aparece sob o ThreadSanitizer: o Qt da distribuição não foi compilado com ele, então a
// trava solta e retomada lá dentro não é vista, e cada espera viraria um falso "double
// lock" seguido de falsas corridas em tudo o que a trava guarda. Aqui a soltura e a
// retomada são contadas a ele pelas mesmas anotações que o QMutex usa no cabeçalho.
inline bool esperarCondicao(QWaitCondition& condicao, QMutex& trava, QDeadlineTimer prazo) {
    QtTsan::mutexPreUnlock(&trava, 0u);
    QtTsan::mutexPostUnlock(&trava, 0u);
    const bool acordou = condicao.wait(&trava, prazo);
    QtTsan::mutexPreLock(&trava, 0u);
    QtTsan::mutexPostLock(&trava, 0u, 0);
    return acordou;
}
