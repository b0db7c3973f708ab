// After a restart: the stored zoom is applied once the signed-in frame shows.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false };
const stored = localStorage.getItem('tamrel.zoom');
await until(() => Math.abs(window.innerWidth * Number(stored) - window.outerWidth) < 3, 5000);
return { signedIn: true, stored, width: window.innerWidth, outerWidth: window.outerWidth };
