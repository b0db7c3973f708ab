export function normalizePhone(text: unknown): string | null;
