// The shared vocabulary: code lists that travel to and from the API, and the
// Turkish labels the page shows them under, one file per subject. Codes are sent
// exactly as written; the order of every list is the order pickers, chips and
// filters offer it.
export * from "./repairs";
export * from "./shops";
export * from "./money";
export * from "./devices";
export * from "./products";
export * from "./lists";
export * from "./accountForms";
