// Faz o papel do Vexilo nos testes do verificador: anota o próprio PID e quantos
// argumentos recebeu em "iniciados.txt" na pasta de trabalho e fica parado até ser
// encerrado. Sai sozinho depois de dois minutos, para que um teste que quebre no meio
// não deixe processos para trás.
#include <fstream>
#include <unistd.h>

int main(int argc, char**) {
    {
        std::ofstream saida("iniciados.txt", std::ios::app);
        saida << getpid() << ' ' << (argc - 1) << '\n';
    }
    for (int i = 0; i < 120; ++i)
        sleep(1);
    return 0;
}
