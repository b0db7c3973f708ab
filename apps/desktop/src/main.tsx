// The page's entry: the fonts, then the app frame (theme, query cache, router,
// recovery state, auth gate). The foundation's module-level set-up (settings,
// auth client, API client, theme style) runs as these imports load.
import "@fontsource/plus-jakarta-sans/400.css";
import "@fontsource/plus-jakarta-sans/500.css";
import "@fontsource/plus-jakarta-sans/600.css";
import "@fontsource/plus-jakarta-sans/700.css";
import "@fontsource/plus-jakarta-sans/800.css";
import "@fontsource/ibm-plex-mono/500.css";
import { mountApp } from "./app/App";

mountApp(document.getElementById("root")!);
document.documentElement.dataset.ready = "1";
