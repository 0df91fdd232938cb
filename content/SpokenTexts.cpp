#include "content/SpokenTexts.h"

namespace spoken {
namespace {

bool Spanish(int language) { return language == 1; }

std::string N(int n) { return std::to_string(n); }

// "1 moneda", "5 monedas"; Chinese counts take no plural.
std::string Monedas(int n) { return N(n) + (n == 1 ? " moneda" : " monedas"); }

}  // namespace

std::string Solved(int language, int reward, int coins) {
    if (Spanish(language))
        return reward > 0 ? "¡Correcto! Ganas " + Monedas(reward) + "; tienes " + Monedas(coins) + "."
                          : "¡Correcto! Tienes " + Monedas(coins) + ".";
    return reward > 0 ? "答對了！獲得 " + N(reward) + " 金幣，共有 " + N(coins) + " 金幣。"
                      : "答對了！共有 " + N(coins) + " 金幣。";
}

std::string WrongAnswer(int language) {
    return Spanish(language) ? "Respuesta incorrecta, prueba otra vez." : "答案不對，再試一次。";
}

std::string HintOffer(int language, bool wholeAnswer, int price, int coins) {
    const bool tooDear = coins < price;
    if (Spanish(language)) {
        const std::string what = wholeAnswer ? "resolver el puzzle" : "mostrar una letra";
        if (tooDear)
            return "No tienes las monedas necesarias: " + what + " cuesta " + Monedas(price) + " y tienes " +
                   N(coins) + ".";
        return (wholeAnswer ? "Resolver el puzzle" : "Mostrar una letra") + std::string(" cuesta ") + Monedas(price) +
               "; tienes " + Monedas(coins) + ".";
    }
    const std::string what = wholeAnswer ? "顯示答案" : "顯示一個字";
    if (tooDear) return "金幣不足：" + what + "要 " + N(price) + " 金幣，你只有 " + N(coins) + " 金幣。";
    return what + "要 " + N(price) + " 金幣，你有 " + N(coins) + " 金幣。";
}

std::string HintBought(int language, int price, int coins) {
    if (Spanish(language)) return "Gastaste " + Monedas(price) + "; te quedan " + Monedas(coins) + ".";
    return "已花 " + N(price) + " 金幣，剩下 " + N(coins) + " 金幣。";
}

std::string CategoryOpened(int language, const std::string& name, int solved, int levels) {
    if (Spanish(language)) return name + ": " + N(solved) + " de " + N(levels) + " resueltas.";
    return name + "：已答對 " + N(solved) + " 題，共 " + N(levels) + " 題。";
}

std::string CategoryUnlocked(int language, const std::string& name) {
    return Spanish(language) ? "Nueva categoría desbloqueada: " + name + "." : "新類別已解鎖：" + name + "。";
}

std::string LevelItem(int language, int number, bool solved) {
    if (Spanish(language)) return "nivel " + N(number) + (solved ? ", resuelto" : "");
    return "第 " + N(number) + " 題" + (solved ? "，已答對" : "");
}

std::string CategoryItem(int language, const std::string& name, int solved, int levels, int needed) {
    if (Spanish(language)) {
        if (needed > 0)
            return name + ", bloqueada: necesitas " + N(needed) + " palabras resueltas para desbloquear";
        return name + ", " + N(solved) + " de " + N(levels) + " resueltas";
    }
    if (needed > 0) return name + "，已鎖住：需要答對 " + N(needed) + " 題才能解鎖";
    return name + "，已答對 " + N(solved) + "／" + N(levels);
}

std::string HintButton(int language, bool wholeAnswer, int price) {
    if (Spanish(language)) return std::string(wholeAnswer ? "Resolver el puzzle" : "Mostrar una letra") + ", " + Monedas(price);
    return std::string(wholeAnswer ? "顯示答案" : "顯示一個字") + "，" + N(price) + " 金幣";
}

std::string SoundSwitch(int language, bool music, bool on) {
    if (Spanish(language))
        return music ? std::string("Música: ") + (on ? "activada" : "desactivada")
                     : std::string("Sonidos: ") + (on ? "activados" : "desactivados");
    return std::string(music ? "音樂：" : "音效：") + (on ? "開" : "關");
}

std::string CalendarSummary(int language, int weeks, int solvedDays) {
    if (Spanish(language))
        return "Últimas " + N(weeks) + " semanas: reto diario resuelto " + N(solvedDays) + (solvedDays == 1 ? " día" : " días");
    return "最近 " + N(weeks) + " 週：每日一題完成 " + N(solvedDays) + " 天";
}

std::string CoinCount(int language, int coins) {
    return Spanish(language) ? "monedas: " + N(coins) : "金幣：" + N(coins);
}

}  // namespace spoken
