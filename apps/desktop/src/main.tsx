import "@fontsource/plus-jakarta-sans/400.css";
import "@fontsource/plus-jakarta-sans/500.css";
import "@fontsource/plus-jakarta-sans/600.css";
import "@fontsource/plus-jakarta-sans/700.css";
import "@fontsource/plus-jakarta-sans/800.css";
import "@fontsource/ibm-plex-mono/500.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

declare global {
  interface Window {
    isShell?: boolean;
  }
}

function App() {
  const inShell = Boolean(window.isShell);
  return (
    <main style={{ fontFamily: "'Plus Jakarta Sans', sans-serif", padding: 32 }}>
      <h1>Tamrel</h1>
      <p data-testid="shell-flag">{inShell ? "Masaüstü uygulaması" : "Tarayıcı"}</p>
    </main>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
document.documentElement.dataset.ready = "1";
