// The signed-in frame in a window opened on a small screen: the page's size and
// whether the sidebar's foot ("Çıkış yap") is within it without scrolling.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const signOut = await until(() => document.querySelector('aside.frame-sidebar .frame-sign-out'), 60000);
if (!signOut) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
// The home screen's figures too, so that the screenshot shows the whole frame.
await until(() => !document.querySelector('[aria-busy="true"]') && !document.body.innerText.includes('Yükleniyor'), 20000);
await document.fonts.ready;
const r = signOut.getBoundingClientRect();
return {
  signedIn: true,
  width: innerWidth,
  height: innerHeight,
  footBottom: r.bottom,
  footInPage: r.top >= 0 && r.bottom <= innerHeight,
};
