/*
 * Classifies a user-agent string into operating system, browser and device class by substring
 * tests on the trimmed, lower-cased text. Three if-chains run in that order, each keeping its
 * first match, and the device chain reads the operating system already found. An empty agent
 * leaves all three fields empty.
 */
#include "Dispositivo.h"

#include "Util.h"

namespace {
bool tem(const std::string& s, std::string_view trecho) {
    return s.find(trecho) != std::string::npos;
}
} // namespace

InfoAgente classificarAgente(std::string_view userAgent) {
    InfoAgente r;
    const std::string ua = util::minusculas(util::aparar(userAgent));
    if (ua.empty())
        return r;

    // Order matters: Windows Phone agents also contain "windows" and may contain "android", and
    // iPad agents contain "mac os x", so the specific tests come first.
    if (tem(ua, "windows phone"))
        r.so = "Windows Phone";
    else if (tem(ua, "iphone") || tem(ua, "ipad") || tem(ua, "ipod"))
        r.so = "iOS";
    else if (tem(ua, "android"))
        r.so = "Android";
    else if (tem(ua, "windows"))
        r.so = "Windows";
    else if (tem(ua, "cros"))
        r.so = "ChromeOS";
    else if (tem(ua, "mac os x") || tem(ua, "macintosh"))
        r.so = "macOS";
    else if (tem(ua, "linux") || tem(ua, "x11"))
        r.so = "Linux";

    // Edge, Opera and Samsung agents also carry "chrome/" and "safari/", and Chrome carries
    // "safari/", so those are tested first and Safari last.
    if (tem(ua, "edg/") || tem(ua, "edge/"))
        r.navegador = "Edge";
    else if (tem(ua, "opr/") || tem(ua, "opera"))
        r.navegador = "Opera";
    else if (tem(ua, "samsungbrowser"))
        r.navegador = "Samsung Internet";
    else if (tem(ua, "thunderbird"))
        r.navegador = "Thunderbird";
    else if (tem(ua, "outlook") || tem(ua, "microsoft office"))
        r.navegador = "Outlook";
    else if (tem(ua, "firefox/") || tem(ua, "fxios/"))
        r.navegador = "Firefox";
    else if (tem(ua, "chrome/") || tem(ua, "crios/"))
        r.navegador = "Chrome";
    else if (tem(ua, "safari/"))
        r.navegador = "Safari";
    else if (tem(ua, "msie") || tem(ua, "trident/"))
        r.navegador = "Internet Explorer";
    else if (tem(ua, "applewebkit") && (r.so == "iOS" || r.so == "macOS"))
        r.navegador = "Apple Mail"; // o WebKit sem "Safari/" é o leitor de e-mail da Apple

    if (tem(ua, "googleimageproxy") || tem(ua, "yahoomailproxy") || tem(ua, "ggpht.com")) {
        r.dispositivo = "Proxy de e-mail";
        // An image proxy replaces the system and browser found above; the browser label depends
        // only on whether "yahoo" appears.
        r.navegador = tem(ua, "yahoo") ? "Yahoo Mail" : "Gmail";
        r.so.clear();
    } else if (tem(ua, "bot") || tem(ua, "spider") || tem(ua, "crawler") || tem(ua, "curl/") ||
               tem(ua, "wget/") || tem(ua, "python-") || tem(ua, "go-http-client") ||
               tem(ua, "preview")) {
        // "bot" matches any agent containing those letters, and "preview" catches link-preview
        // fetchers.
        r.dispositivo = "Robô";
    } else if (tem(ua, "ipad") || tem(ua, "tablet") || tem(ua, "kindle") || tem(ua, "silk/") ||
               (r.so == "Android" && !tem(ua, "mobile"))) {
        // Android without "mobile" is taken as a tablet, as in "Linux; Android 13; SM-X200" with
        // no Mobile token.
        r.dispositivo = "Tablet";
    } else if (tem(ua, "iphone") || tem(ua, "ipod")) {
        r.dispositivo = "iPhone";
    } else if (r.so == "Android") {
        r.dispositivo = "Android";
    } else if (r.so == "Windows Phone" || tem(ua, "mobile") || tem(ua, "blackberry")) {
        r.dispositivo = "Celular";
    } else if (r.so == "Windows" || r.so == "macOS" || r.so == "Linux" || r.so == "ChromeOS") {
        // Desktop is given only when a desktop system was recognised; anything left is "Outro".
        r.dispositivo = "Desktop";
    } else {
        r.dispositivo = "Outro";
    }
    return r;
}
