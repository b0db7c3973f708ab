// Marks the page ready once the module has run.
window.moduleRan = true;
document.documentElement.dataset.ready = "1";
